#include "app/CellText.h"

#include <QFile>

QString CellText(core::TCellEncoding encoding, const std::string& bytes) {
  if (bytes.empty()) return QString();
  const QByteArray data = QByteArray::fromStdString(bytes);
  switch (encoding) {
    case core::TCellEncoding::FileSystem:
      return QFile::decodeName(data);
    case core::TCellEncoding::Utf8:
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
