#pragma once
// The ANSI code page of ID3v1 texts: Windows-1252, and conversions between it and Unicode.
//
// The ID3v1 trailer holds its texts in this code page. The mapping is lossless: the five bytes the
// code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for U+0081 and so on, so every
// byte string survives a trip through Unicode and back unchanged. A character the code page
// cannot hold becomes "?", as the ANSI calls of Windows do.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character of one code-page byte. Never fails.
char32_t AnsiToUnicode(unsigned char c);

// The code-page byte of a Unicode character (0 to 255), or -1 when the code page lacks it.
int UnicodeToAnsi(char32_t c);

// Code-page text to UTF-8.
std::string AnsiToUtf8(const std::string& text);
// The same, appended to `out`.
void AppendAnsiAsUtf8(std::string& out, std::string_view text);

// UTF-8 text to the code page. Characters outside the code page and every ill-formed sequence
// (each maximal ill-formed subpart, as Unicode counts them) become "?".
std::string Utf8ToAnsi(const std::string& text);
// The same into `out`, at most `capacity` characters (one byte each, so a cut never splits one).
// The number of bytes written.
std::size_t Utf8ToAnsi(std::string_view text, char* out, std::size_t capacity);

}  // namespace platform
