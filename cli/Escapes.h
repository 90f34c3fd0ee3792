#pragma once
// The escapes that let any cell stand on one line of a row file, between tabs.
//
// A backslash is written "\\", a tab "\t", a newline "\n", a carriage return "\r" and a zero
// byte "\0"; every other byte stands for itself. So a cell never holds a raw tab or newline, and
// Unescape(Escape(x)) == x for every byte string x.
//
//   Escape("a\tb")        -> "a\\tb"   (five bytes: a \ t b)
//   Unescape("C:\\\\x")  -> "C:\\x"

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// Whether `byte` is one of the five bytes above.
constexpr bool IsEscaped(char byte) {
  return byte == '\\' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\0';
}

// Appends `cell` to `out` with the five bytes above escaped.
void AppendEscaped(std::string& out, std::string_view cell);
std::string Escape(std::string_view cell);

// The bytes an escaped cell stands for. Nothing when a backslash is followed by anything but
// "\", "t", "n", "r" or "0", or ends the cell; `bad` then holds the offending escape ("\x", or "\"
// at the end).
std::optional<std::string> Unescape(std::string_view text, std::string* bad = nullptr);
// The same into `out`, whose storage is reused; false (and `out` unspecified) for a bad escape.
bool UnescapeTo(std::string_view text, std::string& out, std::string* bad = nullptr);

}  // namespace cli
