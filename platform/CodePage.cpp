#include "platform/CodePage.h"

#include <array>
#include <cstdint>

#include "platform/Text.h"

namespace platform {

namespace {

// Bytes 0x80 to 0x9F; every other byte stands for the Unicode character of the same number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr bool IsUnassigned(char32_t c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// UTF-8 of each byte 0x80 to 0xFF: length, then up to three bytes.
struct Utf8Seq {
  unsigned char len;
  char bytes[3];
};

constexpr std::array<Utf8Seq, 128> MakeUtf8Table() {
  std::array<Utf8Seq, 128> table{};
  for (int i = 0; i < 128; ++i) {
    char32_t c =
        i < 32 ? kHighControls[static_cast<std::size_t>(i)] : static_cast<char32_t>(0x80 + i);
    Utf8Seq& s = table[static_cast<std::size_t>(i)];
    if (c < 0x800) {
      s.len = 2;
      s.bytes[0] = static_cast<char>(0xC0 | (c >> 6));
      s.bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      s.len = 3;
      s.bytes[0] = static_cast<char>(0xE0 | (c >> 12));
      s.bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      s.bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return table;
}

constexpr std::array<Utf8Seq, 128> kUtf8Table = MakeUtf8Table();

char AnsiOrQuestionMark(char32_t c) {
  int b = UnicodeToAnsi(c);
  return b < 0 ? '?' : static_cast<char>(b);
}

}  // namespace

char32_t AnsiToUnicode(unsigned char c) {
  return c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : static_cast<char32_t>(c);
}

int UnicodeToAnsi(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || IsUnassigned(c)) return static_cast<int>(c);
  // The 27 characters that 0x80 to 0x9F stand for all lie at U+0152 and above.
  if (c < 0x152 || c > 0x2122) return -1;
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

std::string AnsiToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  AppendAnsiAsUtf8(out, text);
  return out;
}

void AppendAnsiAsUtf8(std::string& out, std::string_view text) {
  std::size_t plain = 0;  // start of the ASCII run not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) continue;
    out.append(text.substr(plain, i - plain));
    const Utf8Seq& s = kUtf8Table[b - 0x80];
    out.append(s.bytes, s.len);
    plain = i + 1;
  }
  out.append(text.substr(plain));
}

std::string Utf8ToAnsi(const std::string& text) {
  std::string out(text.size(), '\0');
  out.resize(Utf8ToAnsi(text, out.data(), out.size()));
  return out;
}

std::size_t Utf8ToAnsi(std::string_view text, char* out, std::size_t capacity) {
  std::size_t n = 0;
  while (!text.empty() && n < capacity) {
    if (static_cast<unsigned char>(text[0]) < 0x80) {
      out[n++] = text[0];
      text.remove_prefix(1);
      continue;
    }
    const Utf8Char c = ReadUtf8(text);
    out[n++] = c.valid ? AnsiOrQuestionMark(c.code) : '?';
    text.remove_prefix(c.length);
  }
  return n;
}

}  // namespace platform
