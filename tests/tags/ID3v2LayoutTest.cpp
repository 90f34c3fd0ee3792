// ID3v2 tags in the layouts other writers leave: extended headers, unsynchronisation, plain 2.4
// frame sizes. Each hand-made tag is read as mutagen (tests/tags/id3v2_mutagen.py) reads the
// same bytes, edited so that every other frame stays, and stripped to the audio.
#include <gtest/gtest.h>

#include <string>

#include "ID3v2TestBytes.h"
#include "Mutagen.h"
#include "Shell.h"
#include "TestFiles.h"
#include "platform/Text.h"
#include "tags/ID3v1.h"
#include "tags/ID3v2.h"

using id3test::Audio;
using id3test::Be32;
using id3test::Frame;
using id3test::Header;
using id3test::MutagenRead;
using id3test::Synchsafe;
using id3test::Tag;
using id3test::Text;
using id3test::Unsync;
using id3test::WithoutPadding;
using testing_support::Lines;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;
using namespace std::string_literals;

namespace {

// A 2.4 frame whose size is written as a plain number, as some writers do.
std::string PlainSized24(const std::string& id, const std::string& body) {
  return id + Be32(static_cast<std::uint32_t>(body.size())) + "\0\0"s + body;
}

// A tag of `version` and header `flags` around `body` (extended header and frames as stored).
std::string TagOf(int version, std::uint8_t flags, const std::string& body) {
  return Header(version, static_cast<std::uint32_t>(body.size()), flags) + body;
}

// A picture of 300 bytes, 0 to 255 and on: FF 00 and FF E0 in it need unsynchronisation.
std::string Picture() {
  std::string data;
  for (int i = 0; i < 300; ++i) data += static_cast<char>(i);
  return "\0image/png\0\x03"
         "Cover\0"s +
         data;
}

const std::string kTitle = Text("Title \xFF");  // Latin-1: ends in FF
const std::string kArtist = Text("Artist");

}  // namespace

// Each layout beside the plain tag of the same frames: mutagen reads both alike, LoadTag reads
// the fields mutagen shows, a new artist leaves every other frame as mutagen saw it in a plain tag
// of that version, and a removal leaves the audio.
TEST(ID3v2Layouts, ReadEditAndStripAsMutagenDoes) {
  if (!testing_support::HaveMutagen(TESSALINE_PYTHON))
    GTEST_SKIP() << "python3-mutagen is not installed for " TESSALINE_PYTHON;
  auto frames = [](int version) {
    return Frame(version, "TIT2", kTitle) + Frame(version, "TPE1", kArtist) +
           Frame(version, "APIC", Picture());
  };
  const std::string ext23 = Be32(6) + "\0\0\0\0\0\0"s;  // no CRC, no padding
  const std::string ext24 = Synchsafe(6) + "\x01\0"s;
  auto unsyncFrame = [](const std::string& id, const std::string& body, std::uint8_t format) {
    const std::string stored =
        (format & 0x01 ? Synchsafe(static_cast<std::uint32_t>(body.size())) : "") + Unsync(body);
    return Frame(4, id, stored, 0, format);
  };
  struct {
    const char* what;
    int version;
    std::string tag;
    bool mutagenReads = true;
  } cases[] = {
      {"2.3 extended header", 3, TagOf(3, 0x40, ext23 + frames(3))},
      {"2.4 extended header", 4, TagOf(4, 0x40, ext24 + frames(4))},
      {"2.3 unsynchronised", 3, TagOf(3, 0x80, Unsync(frames(3)))},
      // mutagen reads as many bytes after this extended header as it takes, past the tag.
      {"2.3 unsynchronised with an extended header", 3, TagOf(3, 0xC0, Unsync(ext23 + frames(3))),
       false},
      {"2.4 unsynchronised tag", 4,
       TagOf(4, 0x80,
             Frame(4, "TIT2", Unsync(kTitle)) + Frame(4, "TPE1", kArtist) +
                 Frame(4, "APIC", Unsync(Picture())))},
      {"2.4 frames unsynchronised, with a length indicator", 4,
       TagOf(4, 0,
             unsyncFrame("TIT2", kTitle, 0x02) + Frame(4, "TPE1", kArtist) +
                 unsyncFrame("APIC", Picture(), 0x03))},
      {"2.4 sizes as plain numbers", 4,
       TagOf(4, 0,
             PlainSized24("TIT2", kTitle) + PlainSized24("TPE1", kArtist) +
                 PlainSized24("APIC", Picture()))},
  };
  const std::string audio = Audio();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "plain.mp3", TagOf(c.version, 0, frames(c.version)) + audio);
    Lines plain = MutagenRead(dir / "plain.mp3");
    const std::string name = dir / "a.mp3";
    WriteFile(name, c.tag + audio);
    if (c.mutagenReads) {
      ASSERT_EQ(MutagenRead(name), plain);
    }

    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name));
    EXPECT_EQ(tag.MajorVersion, c.version);
    EXPECT_EQ(tag.TagLength, static_cast<int>(c.tag.size()));
    EXPECT_EQ(tag.Title, "Title \u00FF");
    EXPECT_EQ(tag.Artist, "Artist");

    // Saved unchanged: not a byte written.
    ASSERT_TRUE(tag.SaveTag(name));
    EXPECT_TRUE(ReadFile(name) == c.tag + audio);

    tag.SetArtist("New");
    ASSERT_TRUE(tag.SaveTag(name));
    const std::string saved = ReadFile(name);
    EXPECT_EQ(saved[3], c.version);
    EXPECT_EQ(saved[5], '\0');  // no unsynchronisation, no extended header
    for (std::string& line : plain)
      if (line == "TPE1\tArtist") line = "TPE1\tNew";
    EXPECT_EQ(MutagenRead(name), plain);
    ASSERT_TRUE(tag.LoadTag(name));
    EXPECT_EQ(tag.Title, "Title \u00FF");
    EXPECT_EQ(tag.Artist, "New");
    EXPECT_TRUE(saved.substr(static_cast<std::size_t>(tag.TagLength)) == audio);

    ASSERT_TRUE(tag.RemoveTag(name));
    EXPECT_TRUE(ReadFile(name) == audio);
  }
}

// A 2.4 frame size that reads both as 7-bit groups and as a plain number, each landing on a
// frame id: the one reading of the whole tag decides, as mutagen decides, and a save of another
// field keeps the frames it read. The 7-bit reading of the title's size (128) lands on "ABCD"
// inside the title, whose size runs past the tag; the plain one (256) walks to the end.
TEST(ID3v2Layouts, OneReadingOfSizesForTheWholeTag) {
  if (!testing_support::HaveMutagen(TESSALINE_PYTHON))
    GTEST_SKIP() << "python3-mutagen is not installed for " TESSALINE_PYTHON;
  std::string title = "Title" + std::string(122, ' ') + "ABCD\x7F\x7F\x7F\x7F  ";
  title.resize(255, ' ');
  const std::string frames = "TIT2\0\0\x01\0\0\0"s + Text(title) + Frame(4, "TPE1", kArtist);
  for (std::uint8_t flags : {0x00, 0x80}) {
    SCOPED_TRACE(flags ? "unsynchronised tag" : "no header flags");
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, TagOf(4, flags, frames) + Audio());
    ASSERT_EQ(MutagenRead(name), (Lines{"version\t4", "TIT2\t" + title, "TPE1\tArtist"}));
    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name));
    EXPECT_EQ(tag.Title, platform::Trim(title));
    EXPECT_EQ(tag.Artist, "Artist");

    tag.SetAlbum("Album");
    ASSERT_TRUE(tag.SaveTag(name));
    EXPECT_EQ(MutagenRead(name),
              (Lines{"version\t4", "TALB\tAlbum", "TIT2\t" + title, "TPE1\tArtist"}));
    TID3v2 back;
    ASSERT_TRUE(back.LoadTag(name));
    EXPECT_EQ(back.Title, tag.Title);
    EXPECT_EQ(back.Artist, "Artist");
    EXPECT_EQ(back.Album, "Album");
  }
}

// Broken layouts read what they can, and a save that edits nothing writes nothing.
TEST(ID3v2Layouts, BrokenLayoutsWriteNothingUnedited) {
  const std::string title = Frame(4, "TIT2", kTitle);
  struct {
    const char* what;
    std::string tag;
    std::string title;  // as LoadTag reads it
  } cases[] = {
      {"extended header past the tag", TagOf(3, 0x40, Be32(1000) + Frame(3, "TIT2", kTitle)), ""},
      {"2.4 extended header past the tag", TagOf(4, 0x40, Synchsafe(1000) + title), ""},
      {"unsynchronised tag ending in FF", TagOf(3, 0x80, Frame(3, "TIT2", kTitle)), "Title \u00FF"},
      {"length indicator larger than the frame",
       TagOf(4, 0, Frame(4, "TIT2", Synchsafe(5000) + kTitle, 0, 0x01)), "Title \u00FF"},
      {"length indicator without room", TagOf(4, 0, Frame(4, "TIT2", "\0\0"s, 0, 0x01)), ""},
      {"2.4 size fitting neither reading",
       TagOf(4, 0, "TIT2\0\0\x01\x10\0\0"s + kTitle + std::string(20, 'x')), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, c.tag + Audio());
    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name));
    EXPECT_EQ(tag.Title, c.title);
    ASSERT_TRUE(tag.SaveTag(name));
    EXPECT_TRUE(ReadFile(name) == c.tag + Audio());
  }
}

// A tag that claims more bytes than the file holds takes the rest of the file, up to an ID3v1
// trailer: its whole frames are read, and a save or removal replaces all of it.
TEST(ID3v2Layouts, TagClaimingMoreThanTheFileTakesTheRest) {
  const std::string trailer = "TAG" + std::string(125, 'v');
  const std::string frames = Frame(3, "TIT2", Text("Old")) + Frame(3, "TPE1", Text("Cut short"));
  const std::string cut = Header(3, 1000000) + frames.substr(0, frames.size() - 3);
  for (const std::string& rest : {""s, trailer}) {
    SCOPED_TRACE(rest.empty() ? "no trailer" : "an ID3v1 trailer");
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, cut + rest);
    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name));
    EXPECT_EQ(tag.TagLength, static_cast<int>(cut.size()));
    EXPECT_EQ(tag.Title, "Old");
    EXPECT_EQ(tag.Artist, "");  // not whole

    tag.SetTitle("New");
    ASSERT_TRUE(tag.SaveTag(name));
    const std::string saved = Tag(3, Frame(3, "TIT2", Text("New")));
    EXPECT_EQ(WithoutPadding(ReadFile(name), saved.size()), saved + rest);

    WriteFile(name, cut + rest);
    ASSERT_TRUE(tag.RemoveTag(name));
    EXPECT_EQ(ReadFile(name), rest);
  }
}

// Tags back to back: a load reads the first, a save replaces the first, a removal takes them all.
TEST(ID3v2Layouts, RemovalTakesEveryTagBackToBack) {
  const std::string first = Tag(3, Frame(3, "TIT2", Text("First")));
  const std::string others = Tag(4, Frame(4, "TIT2", Text("Second")) + std::string(20, '\0')) +
                             Tag(3, Frame(3, "TPE1", Text("Third")));
  const std::string audio = Audio();
  TempDir dir;
  const std::string name = dir / "a.mp3";
  WriteFile(name, first + others + audio);
  TID3v2 tag;
  ASSERT_TRUE(tag.LoadTag(name));
  EXPECT_EQ(tag.TagLength, static_cast<int>(first.size()));
  EXPECT_EQ(tag.Title, "First");
  tag.SetTitle("New");
  ASSERT_TRUE(tag.SaveTag(name));
  const std::string saved = Tag(3, Frame(3, "TIT2", Text("New")));
  EXPECT_TRUE(WithoutPadding(ReadFile(name), saved.size()) == saved + others + audio);
  ASSERT_TRUE(tag.RemoveTag(name));
  EXPECT_TRUE(ReadFile(name) == audio);
}

// An APE tag or a Lyrics3 block between the audio and the ID3v1 trailer stays where it is through
// every save and removal of either tag.
TEST(ID3v2Layouts, BlocksBeforeTheTrailerStayInPlace) {
  // An APE tag of one item with its footer, and a Lyrics3 v2 block of one field.
  const std::string apeFooter = "APETAGEX"s + "\xD0\x07\0\0"s + "\x2E\0\0\0"s + "\x01\0\0\0"s +
                                "\0\0\0\0"s + std::string(8, '\0');
  const std::string ape = "\x05\0\0\0\0\0\0\0Title\0Hello"s + apeFooter;
  const std::string lyrics =
      "LYRICSBEGININD00002"
      "10"
      "000021LYRICS200"s;
  const std::string audio = Audio();
  const std::string oldTrailer = "TAG" + std::string(125, 'v');
  for (const std::string& block : {ape, lyrics}) {
    SCOPED_TRACE(block == ape ? "APE" : "Lyrics3");
    TempDir dir;
    const std::string name = dir / "a.mp3";
    const std::string v2 = Tag(3, Frame(3, "TIT2", Text("Old")));
    WriteFile(name, v2 + audio + block + oldTrailer);

    TID3v2 tag2;
    ASSERT_TRUE(tag2.LoadTag(name));
    tag2.SetTitle("New");
    ASSERT_TRUE(tag2.SaveTag(name));
    const std::string newV2 = Tag(3, Frame(3, "TIT2", Text("New")));
    EXPECT_TRUE(ReadFile(name) == newV2 + audio + block + oldTrailer);

    TID3v1 tag1;
    ASSERT_TRUE(tag1.LoadTag(name));
    ASSERT_TRUE(tag1.TagFound);
    tag1.SetTitle("One");
    ASSERT_TRUE(tag1.SaveTag(name));
    std::string bytes = ReadFile(name);
    ASSERT_GE(bytes.size(), 128u);
    const std::string newTrailer = bytes.substr(bytes.size() - 128);
    EXPECT_EQ(newTrailer.substr(0, 6), "TAGOne");
    EXPECT_TRUE(bytes == newV2 + audio + block + newTrailer);

    ASSERT_TRUE(tag2.RemoveTag(name));
    EXPECT_TRUE(ReadFile(name) == audio + block + newTrailer);
    ASSERT_TRUE(tag1.RemoveTag(name));
    EXPECT_TRUE(ReadFile(name) == audio + block);
  }
}
