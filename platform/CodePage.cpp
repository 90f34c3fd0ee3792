#include "platform/CodePage.h"

#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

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

// --- TCodePage ------------------------------------------------------------------------------

namespace {

// The lead bytes of the double-byte pages.
bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool HighHalfLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

constexpr std::array<TCodePage::TInfo, 14> kPages = {{
    {1250, "CP1250", "", "Central European", nullptr},
    {1251, "CP1251", "", "Cyrillic", nullptr},
    {1252, "CP1252", "", "Western European", nullptr},
    {1253, "CP1253", "", "Greek", nullptr},
    {1254, "CP1254", "", "Turkish", nullptr},
    {1255, "CP1255", "", "Hebrew", nullptr},
    {1256, "CP1256", "", "Arabic", nullptr},
    {1257, "CP1257", "", "Baltic", nullptr},
    {1258, "CP1258", "", "Vietnamese", nullptr},
    {874, "CP874", "TIS-620", "Thai", nullptr},
    {932, "CP932", "Shift_JIS", "Japanese", ShiftJisLead},
    {936, "CP936", "GBK", "Simplified Chinese", HighHalfLead},
    {949, "CP949", "EUC-KR", "Korean", HighHalfLead},
    {950, "CP950", "Big5", "Traditional Chinese", HighHalfLead},
}};
constexpr std::size_t kDefaultPage = 2;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The converters of one thread, opened when first needed and kept for the thread's life: an open
// costs far more than the conversion of a tag's fields.
class TConverters {
 public:
  ~TConverters() {
    for (auto& pair : open_)
      for (iconv_t& cd : pair)
        if (cd != kNoConverter && cd != nullptr) iconv_close(cd);
  }
  // The converter of page `index` to UTF-8 (`toUtf8`) or from it, in its initial state;
  // kNoConverter when glibc has none.
  iconv_t Get(std::size_t index, bool toUtf8) {
    iconv_t& cd = open_[index][toUtf8 ? 0 : 1];
    if (cd == nullptr) {
      const char* page = kPages[index].iconvName;
      cd = toUtf8 ? iconv_open("UTF-8", page) : iconv_open(page, "UTF-8");
    }
    if (cd != kNoConverter) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }

 private:
  std::array<std::array<iconv_t, 2>, kPages.size()> open_{};
};

iconv_t Converter(const TCodePage::TInfo& info, bool toUtf8) {
  thread_local TConverters converters;
  return converters.Get(static_cast<std::size_t>(&info - kPages.data()), toUtf8);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The number at the end of `name` after `prefix` (case ignored), or -1.
int NumberAfter(std::string_view name, std::string_view prefix) {
  if (name.size() <= prefix.size() || !EqualsIgnoringCase(name.substr(0, prefix.size()), prefix))
    return -1;
  int number = 0;
  for (char c : name.substr(prefix.size())) {
    if (c < '0' || c > '9' || number > 99999) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

}  // namespace

TCodePage::TCodePage() : info_(&kPages[kDefaultPage]) {}

std::span<const TCodePage::TInfo> TCodePage::All() { return kPages; }

std::optional<TCodePage> TCodePage::Find(std::string_view name) {
  for (const TInfo& info : kPages) {
    const bool named =
        NumberAfter(name, "") == info.number || NumberAfter(name, "cp") == info.number ||
        NumberAfter(name, "windows-") == info.number || EqualsIgnoringCase(name, info.iconvName) ||
        (*info.alias != '\0' && EqualsIgnoringCase(name, info.alias));
    if (named) return TCodePage(&info);
  }
  return std::nullopt;
}

std::string TCodePage::Choices() {
  std::string text;
  for (const TInfo& info : kPages) {
    if (!text.empty()) text += ", ";
    text += std::to_string(info.number);
  }
  return text;
}

void TCodePage::AppendAsUtf8(std::string& out, std::string_view bytes) const {
  if (IsDefault()) {
    AppendAnsiAsUtf8(out, bytes);
    return;
  }
  // The ASCII run in front is copied; every page here keeps ASCII as it is.
  std::size_t plain = 0;
  while (plain < bytes.size() && static_cast<unsigned char>(bytes[plain]) < 0x80) ++plain;
  out.append(bytes.substr(0, plain));
  bytes.remove_prefix(plain);
  if (bytes.empty()) return;
  const iconv_t cd = Converter(*info_, true);
  if (cd == kNoConverter) {
    for (char c : bytes)
      if (static_cast<unsigned char>(c) < 0x80)
        out.push_back(c);
      else
        out.append(kReplacement);
    return;
  }
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::size_t at = out.size();
  out.resize(at + inLeft * 3 + 16);
  // Converts what is left (or with nothing left, writes out what a stateful page holds back);
  // false when a byte could not be converted.
  auto convert = [&] {
    while (true) {
      char* dst = out.data() + at;
      std::size_t outLeft = out.size() - at;
      const std::size_t r = inLeft > 0 ? iconv(cd, &in, &inLeft, &dst, &outLeft)
                                       : iconv(cd, nullptr, nullptr, &dst, &outLeft);
      at = static_cast<std::size_t>(dst - out.data());
      if (r != static_cast<std::size_t>(-1)) return true;
      if (errno != E2BIG) return false;
      out.resize(out.size() * 2);
    }
  };
  while (!convert() && inLeft > 0) {
    // A byte the page does not assign, or a lead byte cut short at the end: one U+FFFD, and the
    // conversion goes on after that byte.
    out.resize(std::max(out.size(), at + kReplacement.size() + inLeft * 3 + 16));
    std::memcpy(out.data() + at, kReplacement.data(), kReplacement.size());
    at += kReplacement.size();
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  convert();  // the last character a stateful page (1255, 1258) holds back
  out.resize(at);
}

std::size_t TCodePage::FromUtf8(std::string_view text, char* out, std::size_t capacity) const {
  if (IsDefault()) return Utf8ToAnsi(text, out, capacity);
  const iconv_t cd = Converter(*info_, false);
  std::size_t n = 0;
  while (!text.empty() && n < capacity) {
    if (static_cast<unsigned char>(text[0]) < 0x80) {
      out[n++] = text[0];
      text.remove_prefix(1);
      continue;
    }
    // One character at a time, so that the cut falls between characters.
    const Utf8Char c = ReadUtf8(text);
    char bytes[16];
    std::size_t length = 1;
    bytes[0] = '?';
    if (c.valid && cd != kNoConverter) {
      char* in = const_cast<char*>(text.data());
      std::size_t inLeft = c.length;
      char* dst = bytes;
      std::size_t outLeft = sizeof bytes;
      if (iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1) &&
          iconv(cd, nullptr, nullptr, &dst, &outLeft) != static_cast<std::size_t>(-1) &&
          dst > bytes)
        length = static_cast<std::size_t>(dst - bytes);
      else
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    if (length > capacity - n) break;
    std::memcpy(out + n, bytes, length);
    n += length;
    text.remove_prefix(c.length);
  }
  return n;
}

std::string TCodePage::FromUtf8(std::string_view text) const {
  std::string out(text.size(), '\0');  // no page takes more bytes for a character than UTF-8
  out.resize(FromUtf8(text, out.data(), out.size()));
  return out;
}

}  // namespace platform
