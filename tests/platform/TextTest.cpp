/*
 * Tests the byte-level text helpers: IsBlank and the trims built on it, ParseInt32's number
 * grammar, and ReadUtf8 with IsUtf8. Each test runs a table of inputs with their expected results,
 * and a failure shows the input it came from.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

using namespace std::string_literals;

TEST(Text, BlanksAreTheBytesUpTo32) {
  // char may be signed, so bytes 128 to 255 arrive negative; they must still count as non-blank,
  // as only 0 to 32 are blanks.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(platform::IsBlank(static_cast<char>(b)), b <= 32) << b;
}

TEST(Text, TrimsRemoveTheRunsOfBlanksAtTheEnds) {
  const std::string zeros(20, '\0');
  // right is what the right trims give, and both is what the two-sided trims and TrimInPlace give.
  struct {
    std::string text, right, both;
  } cases[] = {
      {"", "", ""},
      {" \t\n", "", ""},
      {"\0\t /a b\x1f \n"s, "\0\t /a b"s, "/a b"},
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // only bytes 0 to 32 go
      // Zero padding of every length around a word boundary, with blanks among the zeros.
      {"abc" + zeros, "abc", "abc"},
      {"ab \x01" + zeros, "ab", "ab"},
      {"a" + zeros + " " + zeros, "a", "a"},
      {"\0\0\0\0\0\0\0x\0\0\0\0\0\0\0\0"s, "\0\0\0\0\0\0\0x"s, "x"},
      {zeros + "y" + std::string(7, '\0'), zeros + "y", "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // The view and string forms of each trim must agree.
    EXPECT_EQ(platform::TrimRightView(c.text), c.right);
    EXPECT_EQ(platform::TrimRight(c.text), c.right);
    EXPECT_EQ(platform::TrimView(c.text), c.both);
    EXPECT_EQ(platform::Trim(c.text), c.both);
    std::string inPlace = c.text;
    platform::TrimInPlace(inPlace);
    EXPECT_EQ(inPlace, c.both);
  }
}

TEST(Text, NumberGrammar) {
  // A hexadecimal pattern is read as 32 bits before the sign applies, so "$80000000" is INT32_MIN
  // and "-$FFFFFFFF" negates -1 to 1. Decimal text must fit the signed range instead.
  struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"7", 7},
      {"+7", 7},
      {"-7", -7},
      {"007", 7},
      {"0", 0},
      {"-0", 0},
      {"$1F", 31},
      {"$1f", 31},
      {"x1F", 31},
      {"X1F", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-$1F", -31},
      {"$000000001F", 31},  // leading zeros take no bits
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", INT32_MAX},
      {"$80000000", INT32_MIN},  // hexadecimal numbers are 32-bit patterns
      {"$FFFFFFFF", -1},
      {"-$FFFFFFFF", 1},
      {"2147483648", std::nullopt},  // decimal numbers stay in the signed range
      {"-2147483649", std::nullopt},
      {"4294967297", std::nullopt},  // would give 1 if wrapped
      {"99999999999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$0x1F", std::nullopt},
      {"00x1F", std::nullopt},
      {"1F", std::nullopt},
      {"1e3", std::nullopt},
      {"+-7", std::nullopt},
      {"- 7", std::nullopt},
      {" 7", std::nullopt},  // no blank on either side
      {"7 ", std::nullopt},
      {"7/12", std::nullopt},
  };
  for (const auto& c : cases) {
    // 12345 is a sentinel: a failed parse must leave value unchanged.
    std::int32_t value = 12345;
    EXPECT_EQ(platform::ParseInt32(c.text, value), c.value.has_value()) << c.text;
    EXPECT_EQ(value, c.value.value_or(12345)) << c.text;
  }
}

TEST(Text, Utf8SequencesAndTheirIllFormedParts) {
  // For ill-formed input, length is how many bytes ReadUtf8 takes as one part. A bad lead, or a
  // lead whose next byte is impossible, gives 1. A sequence cut short gives its lead plus the
  // continuation bytes present.
  struct {
    std::string text;
    bool valid;
    std::size_t length;  // of the first character or ill-formed part
    char32_t code;
  } cases[] = {
      {"A", true, 1, U'A'},
      {"\xC3\xA9", true, 2, U'\u00E9'},
      {"\xE2\x82\xAC", true, 3, U'\u20AC'},
      {"\xF0\x9F\x98\x80", true, 4, U'\U0001F600'},
      {"\xF4\x8F\xBF\xBF", true, 4, U'\U0010FFFF'},
      {"\x80", false, 1, 0},              // a stray continuation byte
      {"\xC0\xAF", false, 1, 0},          // overlong: no lead byte
      {"\xE0\x80\x80", false, 1, 0},      // overlong three-byte form
      {"\xED\xA0\x80", false, 1, 0},      // a surrogate
      {"\xF4\x90\x80\x80", false, 1, 0},  // past U+10FFFF
      {"\xF5\x80", false, 1, 0},
      {"\xE2\x82", false, 2, 0},  // cut short: the lead and the byte that still fits
      {"\xE2\x82"
       "A",
       false, 2, 0},
      {"\xF0\x9F\x98", false, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    const platform::Utf8Char got = platform::ReadUtf8(c.text);
    EXPECT_EQ(got.valid, c.valid);
    EXPECT_EQ(got.length, c.length);
    if (c.valid) {
      EXPECT_EQ(got.code, c.code);
    }
    // Each table text holds at most one character, so it is valid UTF-8 only when that character
    // is valid and spans the whole text.
    EXPECT_EQ(platform::IsUtf8(c.text), c.valid && c.length == c.text.size());
  }
  EXPECT_TRUE(platform::IsUtf8(""));
  // A zero byte is a valid one-byte character, while "ok\xC3" ends in a lead byte with nothing
  // after it.
  EXPECT_TRUE(platform::IsUtf8("a\0b\xC3\xA9\xE2\x82\xAC"s));
  EXPECT_FALSE(platform::IsUtf8("ok\xC3"));
}
