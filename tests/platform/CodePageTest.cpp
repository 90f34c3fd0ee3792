#include "platform/CodePage.h"

#include <gtest/gtest.h>
#include "Iconv.h"

#include <string>

using platform::AnsiToUnicode;
using platform::AnsiToUtf8;
using platform::UnicodeToAnsi;
using platform::Utf8ToAnsi;

TEST(CodePage, EveryByteSurvivesUnicodeAndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    char32_t u = AnsiToUnicode(static_cast<unsigned char>(b));
    EXPECT_EQ(UnicodeToAnsi(u), b) << "byte " << b;
    all.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(CodePage, AgreesWithIconvOnEveryAssignedByte) {
  for (int b = 0; b < 256; ++b) {
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(AnsiToUtf8(one), testing_support::Iconv(one, "UTF-8", "CP1252")) << "byte " << b;
  }
  // The unassigned bytes stand for the C1 controls of the same number.
  EXPECT_EQ(AnsiToUnicode(0x81), U'\u0081');
  EXPECT_EQ(AnsiToUnicode(0x9D), U'\u009D');
  EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80\x9F"), "caf\u00E9 \u20AC\u0178");
}

TEST(CodePage, CharactersOutsideTheCodePage) {
  EXPECT_EQ(UnicodeToAnsi(U'\u0080'), -1);  // 0x80 is the euro sign, not U+0080
  EXPECT_EQ(UnicodeToAnsi(U'\u009F'), -1);
  EXPECT_EQ(UnicodeToAnsi(U'\u0100'), -1);
  EXPECT_EQ(UnicodeToAnsi(U'\u65E5'), -1);
  EXPECT_EQ(UnicodeToAnsi(U'\U0001F600'), -1);
  EXPECT_EQ(UnicodeToAnsi(U'\u2122'), 0x99);
}

TEST(CodePage, Utf8ToAnsiReplacesWhatItCannotHold) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\u00C9t\u00E9 \u20AC5",
       "\xC9t\xE9 \x80"
       "5"},
      {"\u65E5\u672C", "??"},
      {"\U0001F600!", "?!"},
      {"\xC3", "?"},  // cut short at the end
      {"\xE2\x82"
       "A",
       "?A"},                        // cut short before a letter: one "?"
      {"\xC0\xAF", "??"},            // overlong form
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
      {"\xFF\x80x", "??x"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.in), c.out) << c.in;
}
