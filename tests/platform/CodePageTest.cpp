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

// --- Legacy code pages ------------------------------------------------------------------------

using platform::TCodePage;

TEST(LegacyCodePage, NamesThePagesAnswerTo) {
  const std::pair<const char*, int> names[] = {
      {"1251", 1251},       {"cp1251", 1251}, {"CP1250", 1250}, {"windows-1253", 1253},
      {"Windows-874", 874}, {"TIS-620", 874}, {"932", 932},     {"shift_jis", 932},
      {"CP936", 936},       {"gbk", 936},     {"EUC-KR", 949},  {"big5", 950},
      {"1252", 1252}};
  for (const auto& [name, number] : names) {
    const auto page = TCodePage::Find(name);
    ASSERT_TRUE(page) << name;
    EXPECT_EQ(page->Number(), number) << name;
  }
  for (const char* name : {"", "cp", "1259", "utf-8", "koi8-r", "cp12510", "windows-"})
    EXPECT_FALSE(TCodePage::Find(name)) << name;
  EXPECT_EQ(TCodePage::Choices(),
            "1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 874, 932, 936, 949, 950");
  EXPECT_TRUE(TCodePage().IsDefault());
  EXPECT_EQ(TCodePage().Number(), 1252);
  // Only the double-byte pages have lead bytes.
  EXPECT_FALSE(TCodePage::Find("1251")->LeadBytes()(0xC0));
  EXPECT_TRUE(TCodePage::Find("932")->LeadBytes()(0x82));
  EXPECT_FALSE(TCodePage::Find("932")->LeadBytes()(0xA1));  // a one-byte katakana
  EXPECT_TRUE(TCodePage::Find("936")->LeadBytes()(0xA1));
}

TEST(LegacyCodePage, SingleBytePagesAgreeWithIconvOnEveryByte) {
  for (const TCodePage::TInfo& info : TCodePage::All()) {
    if (info.leadBytes || info.number == 1252 || info.number == 1255 || info.number == 1258)
      continue;  // 1255 and 1258 combine marks with the letter before them
    const TCodePage page = *TCodePage::Find(info.iconvName);
    for (int b = 0; b < 256; ++b) {
      const std::string one(1, static_cast<char>(b));
      std::string read;
      page.AppendAsUtf8(read, one);
      const std::string expected = testing_support::Iconv(one, "UTF-8", info.iconvName);
      EXPECT_EQ(read, expected == "<unmapped>" ? "\uFFFD" : expected)
          << info.number << " byte " << b;
      if (expected != "<unmapped>") {
        EXPECT_EQ(page.FromUtf8(read), one) << info.number;
      }
    }
  }
}

TEST(LegacyCodePage, ReadsReplaceWhatThePageDoesNotAssign) {
  const TCodePage sjis = *TCodePage::Find("932");
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"abc", "abc"},
      {"\x93\xFA\x96\x7B", "日本"},
      {"\x93\xFA\x93", "日\uFFFD"},  // a lead byte cut off at the end
      {"\x93\x20x", "\uFFFD x"},     // a lead byte before a byte that cannot trail it
      {"\xA0", "\uFFFD"},            // unassigned
      {"x\xB1", "x\uFF71"},          // a one-byte katakana
  };
  for (const Case& c : cases) {
    std::string read = "keep:";
    sjis.AppendAsUtf8(read, c.bytes);
    EXPECT_EQ(read, "keep:" + c.text);
  }
  // A cut falls between characters; "?" for what the page lacks and for ill-formed UTF-8.
  char out[5];
  EXPECT_EQ(sjis.FromUtf8("日本語", out, 5), 4u);
  EXPECT_EQ(std::string(out, 4), "\x93\xFA\x96\x7B");
  EXPECT_EQ(sjis.FromUtf8("\u0E01\xC3z"), "??z");
}
