#include "platform/Unicode.h"

#include <gtest/gtest.h>
#include "Iconv.h"

#include <string>
#include <vector>

#include "platform/Text.h"

using namespace std::string_literals;

using testing_support::Iconv;

namespace {

template <typename Append, typename... Args>
std::string Appended(Append append, std::string_view in, Args... args) {
  std::string out = "<";  // appended to, never replaced
  append(out, in, args...);
  return out;
}

const std::string kFffd = "\uFFFD";

// Text of many scripts, none of them ISO-8859-1, and characters past U+FFFF.
const std::string kScripts[] = {
    "\u65E5\u672C\u8A9E\u306E\u30BF\u30A4\u30C8\u30EB",  // Japanese
    "\u4E2D\u6587",                                      // Chinese
    "\uD55C\uAD6D\uC5B4",                                // Korean
    "\u0420\u0443\u0441\u0441\u043A\u0438\u0439",        // Cyrillic
    "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC",  // Greek
    "\u05E2\u05D1\u05E8\u05D9\u05EA",                    // Hebrew
    "\u0627\u0644\u0639\u0631\u0628\u064A\u0629",        // Arabic
    "Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105",   // Polish
    "\u0130stanbul \u011F\u015F",                        // Turkish
    "\U0001F3B5 \U0001F600",                             // emoji
};

}  // namespace

TEST(Unicode, EveryScriptSurvivesUtf16AndBack) {
  std::vector<std::string> texts(std::begin(kScripts), std::end(kScripts));
  texts.push_back("Caf\u00E9\0\u00FF"s);
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    const std::string utf16 = Appended(platform::AppendUtf8AsUtf16LE, text).substr(1);
    EXPECT_EQ(utf16, "\xFF\xFE" + Iconv(text, "UTF-16LE", "UTF-8"));
    EXPECT_EQ(Appended(platform::AppendUtf16AsUtf8, utf16, false), "<" + text);
    EXPECT_EQ(Appended(platform::AppendUtf16AsUtf8, Iconv(text, "UTF-16BE", "UTF-8"), true),
              "<" + text);
    EXPECT_EQ(Appended(platform::AppendValidUtf8, text), "<" + text);
  }
}

TEST(Unicode, Utf16WhatCannotBeDecodedBecomesTheReplacementCharacter) {
  struct {
    std::string in;
    bool bigEndian;
    std::string out;
  } cases[] = {
      {"A\0\xE9\0\xAC\x20"s, false, "A\u00E9\u20AC"},
      {"\0A\0\xE9\x20\xAC"s, true, "A\u00E9\u20AC"},
      {"\xFF\xFE"
       "A\0"s,
       false, "A"},  // a mark in the given order is dropped
      {"\xFF\xFE"
       "A\0"s,
       true, "A"},  // a mark in the other order switches
      {"\xFF\xFE"
       "A\0\0\0\xFE\xFF\0B"s,
       false, "A\0B"s},  // two texts, each with its mark
      {"\x3D\xD8\x00\xDE!\0"s, false, "\U0001F600!"},
      {"\xD8\x3D\xDE\x00"s, true, "\U0001F600"},
      {"\x3D\xD8!\0"s, false, kFffd + "!"},  // unpaired high surrogate
      {"\x00\xDE"s, false, kFffd},           // unpaired low surrogate
      {"\x3D\xD8"s, false, kFffd},           // high surrogate at the end
      {"\x3D\xD8\x3D\xD8\x00\xDE"s, false, kFffd + "\U0001F600"},
      {"A\0B"s, false, "A" + kFffd},  // odd last byte
      {"\0"s, false, kFffd},
      {""s, false, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Appended(platform::AppendUtf16AsUtf8, c.in, c.bigEndian), "<" + c.out)
        << testing::PrintToString(c.in);
}

TEST(Unicode, IllFormedUtf8BecomesOneReplacementCharacterPerPart) {
  struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xC3", kFffd},  // cut short at the end
      {"\xE2\x82"
       "A",
       kFffd + "A"},                                        // cut short before a letter
      {"\xC0\xAF", kFffd + kFffd},                          // overlong form
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // a surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // past U+10FFFF
      {"\xFF\x80x", kFffd + kFffd + "x"},
      {"Caf\xE9 au lait", "Caf" + kFffd + " au lait"},  // Windows-1252, not UTF-8
      {"a\0b"s, "a\0b"s},
  };
  for (const auto& c : cases) {
    const std::string out = Appended(platform::AppendValidUtf8, c.in);
    EXPECT_EQ(out, "<" + c.out) << testing::PrintToString(c.in);
    EXPECT_TRUE(platform::IsUtf8(out));
  }
  // Encoding into UTF-16 takes the same parts.
  EXPECT_EQ(Appended(platform::AppendUtf8AsUtf16LE,
                     "\xE2\x82"
                     "A\xFF"),
            "<\xFF\xFE\xFD\xFF"
            "A\0\xFD\xFF"s);
}

TEST(Unicode, Latin1IsEveryByteAsTheCharacterOfItsNumber) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Appended(platform::AppendLatin1AsUtf8, all).substr(1);
  EXPECT_EQ(utf8, Iconv(all, "UTF-8", "ISO-8859-1"));
  EXPECT_TRUE(platform::IsLatin1(utf8));
  EXPECT_EQ(Appended(platform::AppendUtf8AsLatin1, utf8), "<" + all);

  for (const std::string& text : kScripts) EXPECT_FALSE(platform::IsLatin1(text)) << text;
  for (const char* text : {"\u0100", "\u20AC", "\xC3", "\xE9"})
    EXPECT_FALSE(platform::IsLatin1(text)) << text;
  EXPECT_TRUE(platform::IsLatin1(""));
}
