#include "app/CellText.h"

#include <QFile>

#include "platform/CodePage.h"

QString CellText(core::TCellEncoding encoding, const std::string& bytes) {
  if (bytes.empty()) return QString();
  switch (encoding) {
    case core::TCellEncoding::FileSystem:
      return QFile::decodeName(QByteArray::fromStdString(bytes));
    case core::TCellEncoding::Ascii:
    case core::TCellEncoding::CodePage:
      break;
  }
  return QString::fromStdString(platform::AnsiToUtf8(bytes));
}

std::string CellBytes(core::TCellEncoding encoding, const QString& text) {
  switch (encoding) {
    case core::TCellEncoding::FileSystem:
      return QFile::encodeName(text).toStdString();
    case core::TCellEncoding::Ascii:
    case core::TCellEncoding::CodePage:
      break;
  }
  return platform::Utf8ToAnsi(text.toStdString());
}
