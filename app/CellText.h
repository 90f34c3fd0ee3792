#pragma once
// Cell bytes as the window shows them, and the window's text back to cell bytes, by the encoding
// the bytes are held in (core::CellEncoding). The grid and the current-row labels both go
// through here.

#include <QString>
#include <string>
#include <string_view>

#include "core/Columns.h"

// The text `bytes` stand for; the null text for no bytes. An ill-formed UTF-8 sequence in a text
// cell shows as U+FFFD.
QString CellText(core::TCellEncoding encoding, std::string_view bytes);
// The bytes that hold `text`: UTF-8 for a text cell, any character kept.
std::string CellBytes(core::TCellEncoding encoding, const QString& text);
