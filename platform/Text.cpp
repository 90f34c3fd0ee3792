/*
 * Trims return views into their input, which the string forms copy and TrimInPlace applies to the
 * string where it lies.
 */
#include "platform/Text.h"

#include <charconv>
#include <cstring>

namespace platform {

std::string_view TrimRightView(std::string_view text) {
  std::size_t end = text.size();
  // Tag fields are mostly padded with zeros: skip those eight at a time.
  for (std::uint64_t word; end >= sizeof word; end -= sizeof word) {
    std::memcpy(&word, text.data() + end - sizeof word, sizeof word);
    if (word != 0) break;
  }
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

std::string_view TrimView(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  return TrimRightView(text.substr(begin));
}

std::string TrimRight(std::string_view text) { return std::string(TrimRightView(text)); }

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

void TrimInPlace(std::string& text) {
  // Cutting the tail first leaves fewer bytes for the erase of the head to move.
  text.resize(TrimRightView(text).size());
  std::size_t begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  text.erase(0, begin);
}

bool ParseInt32(std::string_view text, std::int32_t& value) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    i += 1;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == n) return false;
  // Unsigned parsing takes digits only: no sign, blank or prefix may follow here.
  std::uint64_t magnitude = 0;
  const char* end = text.data() + n;
  const auto [stop, error] = std::from_chars(text.data() + i, end, magnitude, base);
  if (error != std::errc() || stop != end) return false;
  // Hexadecimal may use all 32 bits; decimal allows 2^31 when negative, so "-2147483648" parses,
  // and 2^31 - 1 otherwise. "$FFFFFFFF" casts to -1, and "-$1" gives 0 - 1, also -1.
  if (magnitude > (base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu)) return false;
  const auto bits = static_cast<std::uint32_t>(magnitude);
  value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
  return true;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // ASCII bytes skip ReadUtf8.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = ReadUtf8(text.substr(i));
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

}  // namespace platform
