// TID3v2 against two independent ID3v2 implementations: mutagen (tests/tags/id3v2_mutagen.py)
// and TagLib (tests/tags/taglib).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "ID3v2TestBytes.h"
#include "Mutagen.h"
#include "Shell.h"
#include "TestFiles.h"
#include "tags/ID3v2.h"

using id3test::Audio;
using id3test::Mutagen;
using id3test::MutagenRead;
using testing_support::Join;
using testing_support::Lines;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;
using namespace std::string_literals;

namespace {

#ifdef TESSALINE_TAGLIB_TOOL
// Path of the TagLib helper tool when the build provides one; REQUIRE_TAGLIB skips the test while
// this is null.
const char* const kTagLib = TESSALINE_TAGLIB_TOOL;
#else
const char* const kTagLib = nullptr;
#endif

// Skips the test when mutagen cannot be imported by the configured Python interpreter.
#define REQUIRE_MUTAGEN()                              \
  if (!testing_support::HaveMutagen(TESSALINE_PYTHON)) \
  GTEST_SKIP() << "python3-mutagen is not installed for " TESSALINE_PYTHON
#define REQUIRE_TAGLIB() \
  if (!kTagLib) GTEST_SKIP() << "built without TagLib (libtag1-dev)"

// The frames of the version 2.3 or 2.4 tag at the start of `bytes`: id and whole frame bytes.
std::vector<std::pair<std::string, std::string>> FramesOf(const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> frames;
  // Casts through unsigned char so bytes of 0x80 and above are not sign-extended before they are
  // shifted.
  auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  const int version = bytes[3];
  // The tag size in bytes 6–9 is four 7-bit groups; bytes 00 00 02 2C give 2·128 + 44 = 300, so
  // frames end at 310, after the ten header bytes.
  const size_t end = 10 + (byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9));
  // Frames start right after the header, so this reads only tags without an extended header. It
  // stops at a zero byte (padding) or when fewer than ten bytes remain for a frame header.
  for (size_t pos = 10; pos + 10 <= end && bytes[pos] != 0;) {
    // 2.4 frame sizes are read as 7-bit groups, and 2.3 sizes as plain big-endian numbers.
    uint32_t size =
        version == 4
            ? byte(pos + 4) << 21 | byte(pos + 5) << 14 | byte(pos + 6) << 7 | byte(pos + 7)
            : byte(pos + 4) << 24 | byte(pos + 5) << 16 | byte(pos + 6) << 8 | byte(pos + 7);
    // The stored frame includes its ten-byte header, so a whole frame can be compared byte for
    // byte.
    frames.emplace_back(bytes.substr(pos, 4), bytes.substr(pos, 10 + size));
    pos += 10 + size;
  }
  return frames;
}

// The values match the frames written in ReadsTagsOtherProgramsWrite: Track 3 from "3/12", Genre
// "Rock" from "(17)Rock", Comment "Nice" from the comment without a description.
void ExpectFields(const TID3v2& tag, const std::string& title, const std::string& what) {
  EXPECT_EQ(tag.Title, title) << what;
  EXPECT_EQ(tag.Artist, "\u00C4rtist") << what;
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
  tag.SetTitle("Caf\u00E9 au lait");
  tag.SetArtist("Artist");
  tag.SetAlbum("Album");
  tag.SetTrack(7);
  tag.SetYear("1999");
  tag.SetGenre("Rock");
  tag.SetComment("Nice one");
  ASSERT_TRUE(tag.SaveTag(name));
  // MutagenRead gives one line per frame, id and value joined by a tab; "version\t3" shows that a
  // save writes 2.3. The comment has language eng and an empty description.
  EXPECT_EQ(MutagenRead(name),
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
  // The euro sign and the CJK characters fall outside Latin-1, so only the UTF-16 and UTF-8 cases
  // carry this text; the Latin-1 cases use "Café".
  const std::string unicode = "Caf\u00E9 \u20AC \u65E5\u672C";
  struct {
    bool taglib;
    int version;
    std::string encoding;  // mutagen: 0, 1, 3; TagLib: latin1, utf16, utf8
    std::string title;
  } cases[] = {
      {false, 3, "0", "Caf\u00E9"},     {false, 3, "1", unicode},    {false, 4, "3", unicode},
      {true, 3, "latin1", "Caf\u00E9"}, {true, 3, "utf16", unicode}, {true, 4, "utf8", unicode},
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
    // One of the two writers builds the tag in the given version and encoding from the id=value
    // arguments.
    RunCommand((c.taglib ? std::string(kTagLib) : Mutagen()) + " write " + Quote(name) + " " +
               std::to_string(c.version) + " " + c.encoding + Join(frames));
    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name)) << what;
    EXPECT_EQ(tag.MajorVersion, c.version) << what;
    ExpectFields(tag, c.title, what);
    // Saving what was read writes nothing: their tag stays as they wrote it.
    const std::string before = ReadFile(name);
    ASSERT_TRUE(tag.SaveTag(name)) << what;
    // A load followed by a save with no edits must leave the file byte-identical.
    EXPECT_TRUE(ReadFile(name) == before) << what;
  }
}

TEST(ID3v2Interop, PictureAndDescribedCommentSurviveASave) {
  REQUIRE_MUTAGEN();
  REQUIRE_TAGLIB();
  // Mutagen encoding 1 for a 2.3 tag and 3 for a 2.4 tag.
  for (const auto& [version, encoding] : {std::pair{3, "1"}, std::pair{4, "3"}}) {
    const std::string what = "version " + std::to_string(version);
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, Audio());
    RunCommand(Mutagen() + " write " + Quote(name) + " " + std::to_string(version) + " " +
               encoding +
               Join({"TIT2=Old", "COMM:iTunNORM= 0000 0001", "COMM=old", "TXXX:replaygain=-6 dB",
                     "APIC=5000"}));
    // These three snapshots are taken before LoadTag, so they describe the tag exactly as mutagen
    // wrote it.
    const auto before = FramesOf(ReadFile(name));
    const Lines mutagenBefore = MutagenRead(name);
    const Lines taglibBefore = RunCommand(std::string(kTagLib) + " read " + Quote(name));

    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name));
    // The undescribed comment wins even though the iTunNORM comment comes before it.
    EXPECT_EQ(tag.Comment, "old");
    tag.SetTitle("New");
    ASSERT_TRUE(tag.SaveTag(name));

    // The title's frame is replaced where it stood; every other frame is carried byte for byte and
    // in its order, in a tag of the same version, and the audio follows.
    const std::string after = ReadFile(name);
    EXPECT_EQ(after[3], version) << what;
    // Only the TIT2 entry is rebuilt with the new text, so the list also checks that every frame
    // keeps its position.
    auto expected = before;
    for (auto& [id, raw] : expected)
      if (id == "TIT2") raw = id3test::Frame(version, "TIT2", id3test::Text("New"));
    EXPECT_EQ(FramesOf(after), expected) << what;
    ASSERT_TRUE(tag.LoadTag(name));
    // After the reload, TagLength is the saved tag's size, so the bytes after it must be exactly
    // the audio.
    EXPECT_TRUE(after.substr(static_cast<size_t>(tag.TagLength)) == Audio()) << what;

    // Both readers see every frame they saw before, the new title for the old.
    for (const auto& [reader, linesBefore] :
         {std::pair{std::string(kTagLib), taglibBefore}, std::pair{Mutagen(), mutagenBefore}}) {
      const Lines linesAfter = RunCommand(reader + " read " + Quote(name));
      for (std::string line : linesBefore) {
        // Version lines are skipped here because the version byte is checked above; rfind(…, 0) ==
        // 0 is a prefix test.
        if (line.rfind("version", 0) == 0) continue;
        if (line == "TIT2\tOld") line = "TIT2\tNew";
        // Each earlier line must still appear somewhere in the later output, so extra lines do not
        // fail the check.
        EXPECT_NE(std::find(linesAfter.begin(), linesAfter.end(), line), linesAfter.end())
            << what << ": " << reader << " misses " << line;
      }
    }
  }
}

// A 2.2 tag as a player of the 2000s wrote it, its album edited: mutagen reads every other frame
// of the saved 2.3 tag as it read the 2.2 one, under its 2.3 id, the picture with a MIME type.
TEST(ID3v2Interop, A22TagKeepsEveryFrameWhenAFieldChanges) {
  REQUIRE_MUTAGEN();
  using id3test::Frame;
  using id3test::Text;
  std::string picture = "\xFF\xD8\xFF\xE0"s;
  // Filler of 3000 more bytes; i * 7 wraps through all byte values once converted to char.
  for (int i = 0; i < 3000; ++i) picture.push_back(static_cast<char>(i * 7));
  const std::string tag22 = id3test::Tag(
      2, Frame(2, "TT2", Text("Title")) + Frame(2, "TP1", Text("Artist")) +
             Frame(2, "TP2", Text("Album Artist")) + Frame(2, "TAL", Text("Old Album")) +
             Frame(2, "TRK", Text("3/9")) + Frame(2, "TPA", Text("1/2")) +
             Frame(2, "TCM", Text("Composer")) +
             Frame(2, "COM", id3test::Comm("iTunNORM", " 0000031A 00000301")) +
             Frame(2, "TXX", "\0iTunSMPB\0 00000000 00000210"s) +
             Frame(2, "ULT", "\0eng\0Some lyrics"s) + Frame(2, "PIC", "\0JPG\x03\0"s + picture));
  TempDir dir;
  const std::string name = dir / "a.mp3";
  WriteFile(name, tag22 + Audio());
  const Lines before = MutagenRead(name);
  // Twelve lines: the version line plus one for each of the eleven frames.
  ASSERT_EQ(before.size(), 12u) << Join(before);

  TID3v2 tag;
  ASSERT_TRUE(tag.LoadTag(name));
  EXPECT_EQ(tag.Track, 3);
  tag.SetAlbum("New Album");
  ASSERT_TRUE(tag.SaveTag(name));
  // No frame of the 2.2 tag was lost when the save wrote it as 2.3.
  EXPECT_EQ(tag.DroppedFrames, 0);

  // 2.2 ids renamed to their 2.3 ids in the expected output; ids not in this map keep their line
  // unchanged.
  const std::map<std::string, std::string> ids = {{"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TP2", "TPE2"},
                                                  {"TAL", "TALB"}, {"TRK", "TRCK"}, {"TPA", "TPOS"},
                                                  {"TCM", "TCOM"}};
  Lines expected;
  for (const std::string& line : before) {
    const std::size_t tab = line.find('\t');
    const auto id = ids.find(line.substr(0, tab));
    std::string now = id == ids.end() ? line : id->second + line.substr(tab);
    // Saving a 2.2 tag writes 2.3, so the version line changes too.
    if (now == "version\t2") now = "version\t3";
    if (now == "TALB\tOld Album") now = "TALB\tNew Album";
    // substr(8) drops "APIC\tJPG" (eight characters) and keeps the tab and the rest, so the 2.2
    // image format becomes a MIME type.
    if (now.rfind("APIC\tJPG\t", 0) == 0) now = "APIC\timage/jpeg" + now.substr(8);
    expected.push_back(now);
  }
  EXPECT_EQ(MutagenRead(name), expected);
  const std::string after = ReadFile(name);
  ASSERT_TRUE(tag.LoadTag(name));
  EXPECT_EQ(tag.MajorVersion, 3);
  EXPECT_EQ(tag.Album, "New Album");
  EXPECT_TRUE(after.substr(static_cast<size_t>(tag.TagLength)) == Audio());
}

// Text of many scripts in every layout a tag holds it in: read exact, then, with the album edited,
// written so that both readers show every text exact. Each file holds four of the scripts: in
// the title, the artist, the comment and the new album.
TEST(ID3v2Interop, EveryScriptInEveryEncodingSurvivesAnEdit) {
  REQUIRE_MUTAGEN();
  REQUIRE_TAGLIB();
  const std::string scripts[] = {
      "\u65E5\u672C\u8A9E\u306E\u30BF\u30A4\u30C8\u30EB",                // Japanese
      "\u4E2D\u6587\u6B4C\u66F2",                                        // Chinese
      "\uD55C\uAD6D\uC5B4 \uB178\uB798",                                 // Korean
      "\u0420\u0443\u0441\u0441\u043A\u0438\u0439",                      // Cyrillic
      "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC",                // Greek
      "\u05E9\u05D9\u05E8 \u05E2\u05D1\u05E8\u05D9",                     // Hebrew
      "\u0623\u063A\u0646\u064A\u0629 \u0639\u0631\u0628\u064A\u0629",   // Arabic
      "Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144",  // Polish
      "\u0130stanbul'da \u011F\u00FC\u015F",                             // Turkish
      "\U0001F3B5 \U0001F600 \U0001F1EF\U0001F1F5",                      // emoji past U+FFFF
  };
  // Wraps modulo the ten scripts, so the starts 0, 4 and 8 give three files per layout, the last
  // using scripts 8, 9, 0 and 1.
  auto script = [&](std::size_t i) { return scripts[i % std::size(scripts)]; };
  struct {
    const char* what;
    int version;
    std::string encoding;  // for mutagen; none: built here
  } layouts[] = {
      {"2.2 UCS-2", 2, ""},
      {"2.3 UTF-16", 3, "1"},
      {"2.4 UTF-8", 4, "3"},
      {"2.4 UTF-16BE", 4, "2"},
  };
  for (const auto& layout : layouts) {
    for (std::size_t first = 0; first < std::size(scripts); first += 4) {
      const std::string title = script(first), artist = script(first + 1),
                        comment = script(first + 2), album = script(first + 3);
      SCOPED_TRACE(std::string(layout.what) + ": " + title);
      TempDir dir;
      const std::string name = dir / "a.mp3";
      // The 2.2 layout has no mutagen encoding in the table, so its tag is built here by hand.
      if (layout.version == 2) {
        // UCS-2 with a byte-order mark; the characters past U+FFFF as surrogate pairs.
        using id3test::Frame;
        // Encoding byte 1, then the little-endian byte-order mark, then the text as UTF-16LE.
        auto ucs2 = [](const std::string& text) { return "\x01\xFF\xFE" + id3test::Utf16Le(text); };
        WriteFile(name,
                  id3test::Tag(2, Frame(2, "TT2", ucs2(title)) + Frame(2, "TP1", ucs2(artist)) +
                                      Frame(2, "TAL", id3test::Text("Old album")) +
                                      Frame(2, "COM",
                                            "\x01"
                                            "eng\xFF\xFE\0\0\xFF\xFE"s +
                                                id3test::Utf16Le(comment))) +
                      Audio());
      } else {
        WriteFile(name, Audio());
        RunCommand(Mutagen() + " write " + Quote(name) + " " + std::to_string(layout.version) +
                   " " + layout.encoding +
                   Join({"TIT2=" + title, "TPE1=" + artist, "TALB=Old album", "COMM=" + comment}));
      }
      TID3v2 tag;
      ASSERT_TRUE(tag.LoadTag(name));
      EXPECT_EQ(tag.MajorVersion, layout.version);
      EXPECT_EQ(tag.Title, title);
      EXPECT_EQ(tag.Artist, artist);
      EXPECT_EQ(tag.Album, "Old album");
      EXPECT_EQ(tag.Comment, comment);

      tag.SetAlbum(album);
      ASSERT_TRUE(tag.SaveTag(name));
      // 2.2 tags are saved as 2.3, and the other layouts keep their version.
      const int saved = layout.version == 2 ? 3 : layout.version;
      // Listed in sorted byte order, where upper-case ids come before "version", to match the
      // sorted reader output below.
      const Lines expected = {"COMM\teng\t\t" + comment, "TALB\t" + album, "TIT2\t" + title,
                              "TPE1\t" + artist, "version\t" + std::to_string(saved)};
      for (const std::string& reader : {Mutagen(), std::string(kTagLib)}) {
        Lines lines = RunCommand(reader + " read " + Quote(name));
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, expected) << reader;
      }
      ASSERT_TRUE(tag.LoadTag(name));
      EXPECT_EQ(tag.Album, album);
      EXPECT_EQ(tag.Title, title);
      // The audio after the rewritten tag must be unchanged.
      EXPECT_TRUE(ReadFile(name).substr(static_cast<size_t>(tag.TagLength)) == Audio());
    }
  }
}
