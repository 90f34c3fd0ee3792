#pragma once
// The code pages of legacy tag text (TCodePage), and the hand-written conversions of the default
// one, Windows-1252, between it and Unicode.
//
// The ID3v1 trailer holds its texts in this code page. The mapping is lossless: the five bytes the
// code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for U+0081 and so on, so every
// byte string survives a trip through Unicode and back unchanged. A character the code page
// cannot hold becomes "?", as the ANSI calls of Windows do.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/LeadBytes.h"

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

// One code page of legacy text: what the ID3v1 trailer and ID3v2 frames of encoding 0 hold when
// old software wrote them in its system's page. A small value, passed to whatever reads or
// writes such text; the default is Windows-1252, converted by the functions above (lossless,
// no iconv). Every other page converts through glibc's iconv: a byte sequence the page does not
// assign (an unassigned byte, a lead byte without its trail) reads as U+FFFD, and a character
// the page lacks writes as "?".
class TCodePage {
 public:
  // What a page is: its number (the Windows code page), its iconv name, other names it answers
  // to, the language it serves, and for a double-byte page its lead-byte test.
  struct TInfo {
    int number;
    const char* iconvName;
    const char* alias;  // "" when none
    const char* language;
    LeadByteTest leadBytes;  // null for a single-byte page
  };

  // Windows-1252.
  TCodePage();

  // Every page there is, single-byte ones first: 1250 to 1258, 874, 932, 936, 949, 950.
  static std::span<const TInfo> All();
  // The page `name` stands for: its number ("1251"), "cp" or "windows-" and the number, its
  // iconv name or its alias ("Shift_JIS"), case ignored. Nothing for any other name.
  static std::optional<TCodePage> Find(std::string_view name);
  // The names Find takes, one per page, for a message: "1250, 1251, ... 950".
  static std::string Choices();

  int Number() const { return info_->number; }
  const TInfo& Info() const { return *info_; }
  // Windows-1252, the hand-written page.
  bool IsDefault() const { return info_->number == 1252; }
  // Whether a character may take two bytes; then LeadBytes() tells which bytes begin one.
  bool IsDoubleByte() const { return info_->leadBytes != nullptr; }
  // The test of the masks: always false for a single-byte page.
  LeadByteTest LeadBytes() const { return info_->leadBytes ? info_->leadBytes : IsLeadByte; }

  // Appends `bytes` in this page as UTF-8. ASCII is copied as it is.
  void AppendAsUtf8(std::string& out, std::string_view bytes) const;
  // UTF-8 `text` into `out`, at most `capacity` bytes, cut before the first character that would
  // not fit whole (so a two-byte character is never split). A character the page lacks and each
  // ill-formed UTF-8 sequence become "?". The number of bytes written.
  std::size_t FromUtf8(std::string_view text, char* out, std::size_t capacity) const;
  std::string FromUtf8(std::string_view text) const;

  friend bool operator==(const TCodePage& a, const TCodePage& b) { return a.info_ == b.info_; }

 private:
  explicit TCodePage(const TInfo* info) : info_(info) {}
  const TInfo* info_;
};

}  // namespace platform
