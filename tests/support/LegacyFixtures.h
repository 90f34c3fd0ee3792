#pragma once
// Tags written by hand in legacy code pages, as old software on a Russian, Czech, Greek, Japanese,
// Chinese or Korean system wrote them: each text's bytes in its page (taken from iconv once and
// kept here as literals) and what they read as.

#include <string>
#include <vector>

#include "TagBytes.h"

namespace testing_support {

struct LegacyText {
  const char* page;   // the name --codepage takes
  std::string bytes;  // the text in that page
  std::string text;   // the same text in UTF-8
};

inline const std::vector<LegacyText>& LegacyTexts() {
  static const std::vector<LegacyText> texts = {
      {"1251", "\xC3\xF0\xF3\xEF\xEF\xE0 \xEA\xF0\xEE\xE2\xE8", "Группа крови"},
      {"1250", "\x50\xF8\xED\x6C\x69\x9A \x9E\x6C\x75\x9D\x6F\x75\xE8\x6B\xFD \x6B\xF9\xF2",
       "Příliš žluťoučký kůň"},
      {"1253", "\xCA\xE1\xEB\xE7\xEC\xDD\xF1\xE1 \xEA\xFC\xF3\xEC\xE5", "Καλημέρα κόσμε"},
      {"932", "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x5E\x83\x43\x83\x67\x83\x8B",
       "日本語のタイトル"},
      {"936", "\xD6\xD0\xCE\xC4\xB1\xEA\xCC\xE2", "中文标题"},
      {"950", "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5\xBC\xD0\xC3\x44", "繁體中文標題"},
      {"949", "\xC7\xD1\xB1\xB9\xBE\xEE \xC1\xA6\xB8\xF1", "한국어 제목"},
  };
  return texts;
}

// A version 2.3 tag of encoding 0 frames holding `t`'s bytes: the title, the artist (prefixed
// "A "), a comment, and an encoder frame (TENC), which is none of the seven a recode touches.
inline std::string LegacyID3v23Tag(const LegacyText& t) {
  return ID3v23Tag(
      {{"TIT2", t.bytes}, {"TPE1", "A " + t.bytes}, {"COMM", t.bytes}, {"TENC", t.bytes}});
}

}  // namespace testing_support
