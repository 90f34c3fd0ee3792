// TID3v2 against two independent ID3v2 implementations: mutagen (tests/tags/id3v2_mutagen.py)
// and TagLib (tests/tags/taglib).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "ID3v2TestBytes.h"
#include "Shell.h"
#include "TestFiles.h"
#include "tags/ID3v2.h"

using id3test::Audio;
using testing_support::Join;
using testing_support::Lines;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

bool HaveMutagen() {
  return system((std::string(TESSALINE_PYTHON) + " -c 'import mutagen' 2>/dev/null").c_str()) == 0;
}

std::string Mutagen() {
  return std::string(TESSALINE_PYTHON) + " " + TESSALINE_TAGS_TEST_DIR + "/id3v2_mutagen.py";
}

#ifdef TESSALINE_TAGLIB_TOOL
const char* const kTagLib = TESSALINE_TAGLIB_TOOL;
#else
const char* const kTagLib = nullptr;
#endif

#define REQUIRE_MUTAGEN() \
  if (!HaveMutagen()) GTEST_SKIP() << "python3-mutagen is not installed for " TESSALINE_PYTHON
#define REQUIRE_TAGLIB() \
  if (!kTagLib) GTEST_SKIP() << "built without TagLib (libtag1-dev)"

// The frames of the version 2.3 or 2.4 tag at the start of `bytes`: id and whole frame bytes.
std::vector<std::pair<std::string, std::string>> FramesOf(const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> frames;
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  const int version = bytes[3];
  const size_t end = 10 + (byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9));
  for (size_t pos = 10; pos + 10 <= end && bytes[pos] != 0;) {
    uint32_t size =
        version == 4
            ? byte(pos + 4) << 21 | byte(pos + 5) << 14 | byte(pos + 6) << 7 | byte(pos + 7)
            : byte(pos + 4) << 24 | byte(pos + 5) << 16 | byte(pos + 6) << 8 | byte(pos + 7);
    frames.emplace_back(bytes.substr(pos, 4), bytes.substr(pos, 10 + size));
    pos += 10 + size;
  }
  return frames;
}

// A whole comment frame whose short description is empty (encodings 1 and 3 here).
bool HasEmptyDescription(const std::string& frame) {
  std::string description = frame.substr(14);
  if (frame[10] == 1 && description.rfind("\xFF\xFE", 0) == 0) description.erase(0, 2);
  return description[0] == 0;
}

void ExpectFields(const TID3v2& tag, const std::string& title, const std::string& what) {
  EXPECT_EQ(tag.Title, title) << what;
  EXPECT_EQ(tag.Artist, "\xC4rtist") << what;
  EXPECT_EQ(tag.Album, "Album") << what;
  EXPECT_EQ(tag.Track, 3) << what;
  EXPECT_EQ(tag.Year, "1999") << what;
  EXPECT_EQ(tag.Genre, "Rock") << what;
  EXPECT_EQ(tag.Comment, "Nice") << what;
}

}  // namespace

TEST(ID3v2Interop, WhatSaveTagWritesReadsBackTheSame) {
  REQUIRE_MUTAGEN();
  REQUIRE_TAGLIB();
  TempDir dir;
  const std::string name = dir / "a.mp3";
  WriteFile(name, Audio());
  TID3v2 tag;
  tag.SetTitle("Caf\xE9 au lait");
  tag.SetArtist("Artist");
  tag.SetAlbum("Album");
  tag.SetTrack(7);
  tag.SetYear("1999");
  tag.SetGenre("Rock");
  tag.SetComment("Nice one");
  ASSERT_TRUE(tag.SaveTag(name));
  EXPECT_EQ(RunCommand(Mutagen() + " read " + Quote(name)),
            (Lines{"version\t3", "TIT2\tCaf\u00E9 au lait", "TPE1\tArtist", "TALB\tAlbum",
                   "TRCK\t7", "TYER\t1999", "TCON\tRock", "COMM\teng\t\tNice one"}));
  // TagLib shows the 2.3 year frame under its 2.4 name.
  EXPECT_EQ(RunCommand(std::string(kTagLib) + " read " + Quote(name)),
            (Lines{"version\t3", "TIT2\tCaf\u00E9 au lait", "TPE1\tArtist", "TALB\tAlbum",
                   "TRCK\t7", "TDRC\t1999", "TCON\tRock", "COMM\teng\t\tNice one"}));
}

TEST(ID3v2Interop, ReadsTagsOtherProgramsWrite) {
  REQUIRE_MUTAGEN();
  REQUIRE_TAGLIB();
  const std::string unicode = "Caf\u00E9 \u20AC \u65E5\u672C";
  struct {
    bool taglib;
    int version;
    std::string encoding;  // mutagen: 0, 1, 3; TagLib: latin1, utf16, utf8
    std::string title, expected;
  } cases[] = {
      {false, 3, "0", "Caf\u00E9", "Caf\xE9"},        {false, 3, "1", unicode, "Caf\xE9 \x80 ??"},
      {false, 4, "3", unicode, "Caf\xE9 \x80 ??"},    {true, 3, "latin1", "Caf\u00E9", "Caf\xE9"},
      {true, 3, "utf16", unicode, "Caf\xE9 \x80 ??"}, {true, 4, "utf8", unicode, "Caf\xE9 \x80 ??"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.taglib ? "TagLib " : "mutagen ") +
                             std::to_string(c.version) + " " + c.encoding;
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, Audio());
    // A described comment (player data) first, so that only the rule, not the order, picks.
    Lines frames = {"TIT2=" + c.title,
                    "TPE1=\u00C4rtist",
                    "TALB=Album",
                    "TRCK=3/12",
                    (c.version == 4 ? "TDRC=1999" : "TYER=1999"),
                    "TCON=(17)Rock",
                    "COMM:iTunNORM= 0000 0001",
                    "COMM=Nice"};
    RunCommand((c.taglib ? std::string(kTagLib) : Mutagen()) + " write " + Quote(name) + " " +
               std::to_string(c.version) + " " + c.encoding + Join(frames));
    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name)) << what;
    EXPECT_EQ(tag.MajorVersion, c.version) << what;
    ExpectFields(tag, c.expected, what);
    // Saving over their tag keeps the audio.
    ASSERT_TRUE(tag.SaveTag(name)) << what;
    ASSERT_TRUE(tag.LoadTag(name)) << what;
    EXPECT_TRUE(ReadFile(name).substr(static_cast<size_t>(tag.TagLength)) == Audio()) << what;
  }
}

TEST(ID3v2Interop, PictureAndDescribedCommentSurviveASave) {
  REQUIRE_MUTAGEN();
  REQUIRE_TAGLIB();
  for (const auto& [version, encoding] : {std::pair{3, "1"}, std::pair{4, "3"}}) {
    const std::string what = "version " + std::to_string(version);
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, Audio());
    RunCommand(Mutagen() + " write " + Quote(name) + " " + std::to_string(version) + " " +
               encoding +
               Join({"TIT2=Old", "COMM:iTunNORM= 0000 0001", "COMM=old", "TXXX:replaygain=-6 dB",
                     "APIC=5000"}));
    const auto before = FramesOf(ReadFile(name));
    const Lines mutagenBefore = RunCommand(Mutagen() + " read " + Quote(name));
    const Lines taglibBefore = RunCommand(std::string(kTagLib) + " read " + Quote(name));

    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name));
    EXPECT_EQ(tag.Comment, "old");
    tag.SetTitle("New");
    ASSERT_TRUE(tag.SaveTag(name));

    // Every frame but the title and the comment is carried after the seven, its body byte for
    // byte (from 2.3, its header too).
    const std::string after = ReadFile(name);
    auto carried = FramesOf(after);
    ASSERT_GE(carried.size(), 2u) << what;
    EXPECT_EQ(carried[0].first, "TIT2");
    EXPECT_EQ(carried[1].first, "COMM");
    carried.erase(carried.begin(), carried.begin() + 2);
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& [id, raw] : before)
      if (id != "TIT2" && !(id == "COMM" && HasEmptyDescription(raw)))
        expected.emplace_back(id, raw);
    ASSERT_EQ(carried.size(), expected.size()) << what;
    for (size_t i = 0; i < carried.size(); ++i) {
      EXPECT_EQ(carried[i].first, expected[i].first) << what;
      EXPECT_TRUE(carried[i].second.substr(version == 3 ? 0 : 10) ==
                  expected[i].second.substr(version == 3 ? 0 : 10))
          << what << ": " << carried[i].first << " changed";
    }
    ASSERT_TRUE(tag.LoadTag(name));
    EXPECT_TRUE(after.substr(static_cast<size_t>(tag.TagLength)) == Audio()) << what;

    // Both readers see every frame they saw before, the new title for the old.
    for (const auto& [reader, linesBefore] :
         {std::pair{std::string(kTagLib), taglibBefore}, std::pair{Mutagen(), mutagenBefore}}) {
      const Lines linesAfter = RunCommand(reader + " read " + Quote(name));
      for (std::string line : linesBefore) {
        if (line.rfind("version", 0) == 0) continue;
        if (line == "TIT2\tOld") line = "TIT2\tNew";
        EXPECT_NE(std::find(linesAfter.begin(), linesAfter.end(), line), linesAfter.end())
            << what << ": " << reader << " misses " << line;
      }
    }
  }
}
