/*
 * Converts cell bytes to the window's text and back by the cell's encoding: FileSystem cells go
 * through QFile's file-name codec, Utf8 cells through UTF-8.
 */
#include "app/CellText.h"

#include <QFile>

QString CellText(core::TCellEncoding encoding, std::string_view bytes) {
  if (bytes.empty()) return QString();
  // The bytes are read where they lie, not copied.
  const QByteArray data =
      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  switch (encoding) {
    case core::TCellEncoding::FileSystem:
      return QFile::decodeName(data);
    case core::TCellEncoding::Utf8:
      // Utf8 falls through to the UTF-8 conversion after the switch, as would any value no case
      // names.
      break;
  }
  return QString::fromUtf8(data);
}

std::string CellBytes(core::TCellEncoding encoding, const QString& text) {
  switch (encoding) {
    case core::TCellEncoding::FileSystem:
      return QFile::encodeName(text).toStdString();
    case core::TCellEncoding::Utf8:
      break;
  }
  return text.toStdString();
}
