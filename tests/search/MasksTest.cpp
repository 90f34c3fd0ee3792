#include "search/Masks.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct MatchCase {
  const char* mask;
  const char* name;
  bool match;
};

TEST(Masks, MatchesWholeNamesIgnoringAsciiCase) {
  const MatchCase cases[] = {
      {"*.mp3", "Song.MP3", true},
      {"*.mp3", "a.b.mp3", true},
      {"*.mp3", ".mp3", true},
      {"*.mp3", "song.mp3x", false},
      {"*.mp3", "song.mp", false},
      {"*.mp3", "songmp3", false},
      {"*.mp3", "a.mp3.mp3", true},
      {"*.mp\xE9", "a.MP\xE9", true},
      {"*.mp\xE9", "a.mp\xC9", false},  // only 'a'..'z' ignore case
      {"*.*", "a.b", true},
      {"*.*", "a.", true},
      {"*.*", "README", false},
      {"*", "", true},
      {"**", "", true},
      {"*", "anything at all", true},
      {"", "", true},
      {"", "a", false},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"?.mp3", "ab.mp3", false},
      {"a*?", "a", true},  // a "?" after a "*" is dropped
      {"a?", "a", false},
      {"*ab", "aab", true},
      {"*a*b", "xaxb", true},
      {"*a*b", "xaxa", false},
      {"[a-c]*", "beta", true},
      {"[a-c]*", "Beta", true},
      {"[!a-c]*", "beta", false},
      {"[!a-c]*", "Beta", false},
      {"[!a-c]*", "delta", true},
      {"[!a]", "", false},  // a negated set still needs a character
      {"a*[!x]", "a", false},
      {"[z-a]", "z", true},  // a range downwards adds nothing: the set is 'Z' alone
      {"[z-a]", "y", false},
      {"[0-z]", "a", true},  // ranges are taken between the upper-cased ends
      {"[0-z]", "_", false},
      {"[_-z]", "_", true},
      {"[_-z]", "a", false},
      {"[a-c-e]", "d", true},  // a second range starts again at the last member
      {"[a-]]", "]", true},    // the bound after "-" is taken whatever it is
      {"[a!]", "!", true},     // "!" is a member anywhere but first
      {"[[]", "[", true},
      {"a]-!", "A]-!", true},         // no special meaning outside a set
      {"\xE9*", "\xC9t\xE9", false},  // only 'a'..'z' fold: e-acute is not E-acute
      {"\xE9*", "\xE9t\xE9", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(TMask(c.mask).IsMatch(c.name), c.match) << "'" << c.mask << "' / '" << c.name << "'";
  }
}

std::string Pairs(int count, const std::string& pair) {
  std::string s;
  for (int i = 0; i < count; ++i) s += pair;
  return s;
}

TEST(Masks, InvalidMasksNameThePosition) {
  const std::pair<std::string, int> cases[] = {
      {"[]", 2},
      {"[!]", 3},
      {"[-a]", 2},
      {"[!-a]", 3},
      {"[abc", 5},
      {"[a-", 4},
      {"x[a-]", 6},  // the "-" takes the "]" as its bound, so the set is never closed
      {Pairs(31, "*a"), 62},
      {Pairs(30, "*a") + "*", 62},
      {Pairs(30, "*a") + "*[xy]", 65},  // the closing "]" of the set
  };
  for (const auto& [mask, position] : cases) {
    try {
      TMask m(mask);
      ADD_FAILURE() << "'" << mask << "' compiled";
    } catch (const EMaskException& e) {
      EXPECT_EQ(std::string(e.what()),
                "'" + mask + "' is an invalid mask at (" + std::to_string(position) + ")");
    }
  }
  EXPECT_TRUE(TMask(Pairs(30, "*a")).IsMatch(Pairs(40, "a")));
  EXPECT_FALSE(TMask(Pairs(30, "*a")).IsMatch(Pairs(29, "a")));
}

TEST(Masks, ManyStarsStayFastOnNamesThatDoNotMatch) {
  // Plain backtracking would try every way of placing the 15 a's among the 60 (about 5e13).
  const std::string mask = Pairs(15, "*a") + "*b";
  EXPECT_FALSE(TMask(mask).IsMatch(Pairs(60, "a")));
  EXPECT_TRUE(TMask(mask).IsMatch(Pairs(60, "a") + "b"));
  EXPECT_FALSE(TMask(mask).IsMatch(std::string(300, 'a')));  // a long name, beyond 255 bytes
}

// Masks of stars, "?", plain letters and simple sets mean the same as for fnmatch(3), which then
// serves as an independent oracle, except that here a "?" after a "*" is dropped.
std::string WithoutQuestionMarksAfterStars(const std::string& mask) {
  std::string out;
  bool star = false;
  for (char c : mask) {
    if (c == '?' && star) continue;
    star = c == '*';
    out += c;
  }
  return out;
}

TEST(Masks, AgreesWithFnmatchOnRandomMasks) {
  const std::vector<std::string> mask_tokens = {"*", "?", "a", "b", "B", ".", "[ab]", "[!a]"};
  const std::string name_chars = "abAB.";
  std::mt19937 rng(20240607);
  for (int round = 0; round < 20000; ++round) {
    std::string mask;
    for (int len = rng() % 7; len > 0; --len) mask += mask_tokens[rng() % mask_tokens.size()];
    std::string name;
    for (int len = rng() % 9; len > 0; --len) name += name_chars[rng() % name_chars.size()];
    const bool expected = fnmatch(WithoutQuestionMarksAfterStars(mask).c_str(), name.c_str(),
                                  FNM_CASEFOLD | FNM_NOESCAPE) == 0;
    ASSERT_EQ(TMask(mask).IsMatch(name), expected) << "'" << mask << "' / '" << name << "'";
  }
}

TEST(Masks, ListMatchesInOrderAndRaisesOnlyWhenReached) {
  const std::vector<std::string> masks = {"*.mp3", "[bad"};
  EXPECT_TRUE(MatchesAnyMask(masks, "x.mp3"));
  EXPECT_THROW(MatchesAnyMask(masks, "x.txt"), EMaskException);
  EXPECT_FALSE(MatchesAnyMask({}, "x.mp3"));
  EXPECT_FALSE(MatchesAnyMask({""}, "x.mp3"));        // an empty entry matches only the empty name
  EXPECT_FALSE(MatchesAnyMask({" *.mp3"}, "x.mp3"));  // entries are taken untrimmed

  // The compiled list answers and raises exactly as the entry-by-entry rule.
  const std::vector<std::vector<std::string>> lists = {
      {}, {"*.mp3", "[bad"}, {"[]", "*"}, {"a*", "[!x]", "*[a-"}, {"", "?"}};
  const char* names[] = {"", "x.mp3", "x.txt", "a", "ab", "x"};
  for (const auto& list : lists) {
    const TMaskList compiled(list);
    for (const char* name : names) {
      std::string expected, got;
      try {
        expected = MatchesAnyMask(list, name) ? "match" : "no match";
      } catch (const EMaskException& e) {
        expected = e.what();
      }
      try {
        got = compiled.MatchesAny(name) ? "match" : "no match";
      } catch (const EMaskException& e) {
        got = e.what();
      }
      EXPECT_EQ(got, expected) << "name '" << name << "'";
    }
  }
}

// A Shift-JIS-like table: 0x81..0x9F and 0xE0..0xFC start two-byte characters.
bool TestLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

TEST(Masks, DoubleByteCharactersWithALeadByteTable) {
  const MatchCase cases[] = {
      {"\x82\xA0*", "\x82\xA0xyz", true},
      {"\x82\xA0*", "\x82\xA1xyz", false},
      {"\x82"
       "a",
       "\x82"
       "a",
       true},
      {"\x82"
       "a",
       "\x82"
       "A",
       false},  // both bytes compare exactly: no case folding
      {"?\x82"
       "a",
       "x\x82"
       "a",
       true},
      // After a star the search moves a whole character at a time: the pair at offset 1 is
      // the second half of one character and the first of the next, and is not found.
      {"*\x82"
       "a",
       "\x81\x82"
       "a",
       false},
      {"*\x82"
       "a",
       "x\x82"
       "a",
       true},
      {"*\x82\xA0", "ab\x82", false},  // a lead byte at the end of the name is no pair
      {"a\x82", "a\x82", false},       // nor is one at the end of the mask
      {"[\x82\xA0x]", "x", true},      // in a set a pair adds nothing
      {"[\x82\xA0x]", "\x82", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(TMask(c.mask, TestLeadByte).IsMatch(c.name), c.match)
        << "'" << c.mask << "' / '" << c.name << "'";
  }
  // Without the table the same bytes are ordinary characters.
  EXPECT_TRUE(TMask("\x82"
                    "a")
                  .IsMatch("\x82"
                           "A"));
  EXPECT_TRUE(TMask("*\x82"
                    "a")
                  .IsMatch("\x81\x82"
                           "a"));

  // A pair is one step; an invalid mask names the trail byte, or the "]" of a set of pairs only.
  EXPECT_EQ(TMask("\x82\xA0"
                  "b",
                  TestLeadByte)
                .Steps()
                .size(),
            3u);
  const std::pair<std::string, int> invalid[] = {
      {"[\x82\xA0]", 4},
      {"[\x82", 3},
      {Pairs(31, "*\x82\xA0"), 93},
  };
  for (const auto& [mask, position] : invalid) {
    try {
      TMask m(mask, TestLeadByte);
      ADD_FAILURE() << "'" << mask << "' compiled";
    } catch (const EMaskException& e) {
      EXPECT_EQ(std::string(e.what()),
                "'" + mask + "' is an invalid mask at (" + std::to_string(position) + ")");
    }
  }
}

}  // namespace
