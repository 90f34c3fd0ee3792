#pragma once
// Cell bytes as the window shows them, and the window's text back to cell bytes, by the encoding
// the bytes are held in (core::CellEncoding). The grid and the current-row labels both go
// through here.

#include <QString>
#include <string>

#include "core/Columns.h"

// The text `bytes` stand for; the null text for no bytes.
QString CellText(core::TCellEncoding encoding, const std::string& bytes);
// The bytes that hold `text`. Tag text the code page lacks becomes "?".
std::string CellBytes(core::TCellEncoding encoding, const QString& text);
