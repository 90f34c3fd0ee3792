#pragma once
// Conversions between the Unicode encodings of tag text: UTF-8, UTF-16 in either byte order and
// ISO-8859-1. Text inside the program is UTF-8; whatever cannot be decoded becomes U+FFFD, so
// every text these functions give is well-formed UTF-8.
//
// Each function appends to `out`, so a caller decodes straight into a string it already holds.
//
//   std::string title;
//   platform::AppendUtf16AsUtf8(title, "\xFF\xFE" "A\0", false);   // "A"
//   platform::IsLatin1("Caf\xC3\xA9")                              // true

#include <string>
#include <string_view>

namespace platform {

// What stands for a character that cannot be decoded.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The UTF-8 of `c`, which is at most U+10FFFF and no surrogate.
void AppendUtf8(std::string& out, char32_t c);

// `text` with each ill-formed part (as platform::ReadUtf8 takes it: a stray byte, a sequence cut
// short, an overlong form, a surrogate, a value past U+10FFFF) replaced by U+FFFD.
void AppendValidUtf8(std::string& out, std::string_view text);

// ISO-8859-1 bytes: each byte is the character of the same number.
void AppendLatin1AsUtf8(std::string& out, std::string_view bytes);

// UTF-16 bytes read in the given byte order. A byte-order mark in that order (U+FEFF) is dropped;
// a mark in the other order (read as U+FFFE) switches the order for the rest of the text and is
// dropped too, so texts that each begin with their own mark decode as one. An unpaired surrogate
// and an odd last byte become U+FFFD.
void AppendUtf16AsUtf8(std::string& out, std::string_view bytes, bool bigEndian);

// Whether every character of `text` lies in ISO-8859-1 (U+0000 to U+00FF); false for text that
// is not well-formed UTF-8.
bool IsLatin1(std::string_view text);

// The ISO-8859-1 bytes of `text`, for which IsLatin1 holds.
void AppendUtf8AsLatin1(std::string& out, std::string_view text);

// A byte-order mark FF FE, then `text` as UTF-16 little-endian; an ill-formed part of `text`
// becomes U+FFFD.
void AppendUtf8AsUtf16LE(std::string& out, std::string_view text);

}  // namespace platform
