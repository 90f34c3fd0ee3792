#pragma once
// The rules for plain text that the whole program shares: what a blank is and how a text is
// trimmed, the number grammar of the track rule and of the Track cell, and well-formed UTF-8.
//
// Texts are byte strings. A blank is any byte 0 to 32: the control characters and the space.
//
//   platform::Trim("\t 7/12 ")             // "7/12"
//   std::int32_t n;
//   platform::ParseInt32("$1F", n)        // true, n == 31

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A byte 0 to 32, which the trims remove.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// `text` without its trailing run of blanks.
std::string_view TrimRightView(std::string_view text);
// `text` without its leading and its trailing run of blanks.
std::string_view TrimView(std::string_view text);
std::string TrimRight(std::string_view text);
std::string Trim(std::string_view text);
// Trim, done where the text lies, so the string keeps its storage.
void TrimInPlace(std::string& text);

// The whole of `text` as a signed 32-bit number: an optional "+" or "-", then decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing else, not even a blank. A decimal
// number must lie in the signed 32-bit range; a hexadecimal one is a 32-bit pattern ("$FFFFFFFF"
// is -1) that a "-" negates. False, with `value` untouched, when the text is no such number.
bool ParseInt32(std::string_view text, std::int32_t& value);

// One character of UTF-8 text, read from its first byte.
struct Utf8Char {
  char32_t code = 0;   // the character, when `valid`
  std::size_t length;  // bytes taken: the sequence, or else its maximal ill-formed part (>= 1)
  bool valid = false;
};

// Reads the character that begins non-empty `text`. Ill-formed: a byte that begins no sequence,
// a sequence cut short, an overlong form, a surrogate, a value past U+10FFFF. An ill-formed
// sequence takes its lead byte and the continuation bytes that still fit it (Unicode's maximal
// ill-formed subpart), so a reader that goes on after it counts one error per such part.
inline Utf8Char ReadUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char b = p[0];
  if (b < 0x80) return {b, 1, true};
  // The length of the sequence and the range its second byte must lie in (the later ones always
  // lie in 0x80 to 0xBF); the range rules out overlong forms, surrogates and values past U+10FFFF.
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  char32_t code = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    code = b & 0x0F;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    code = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= text.size() || p[k] < (k == 1 ? low : 0x80) || p[k] > (k == 1 ? high : 0xBF))
      return {0, k, false};
    code = (code << 6) | (p[k] & 0x3F);
  }
  return {code, length, true};
}

// True when `text` is well-formed UTF-8 throughout.
bool IsUtf8(std::string_view text);

}  // namespace platform
