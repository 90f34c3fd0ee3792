#include "tags/ID3v2.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "ID3v2TestBytes.h"
#include "ScopedMount.h"
#include "TestFiles.h"

using id3test::Audio;
using id3test::Be32;
using id3test::Comm;
using id3test::Frame;
using id3test::Frame3;
using id3test::Header;
using id3test::Tag;
using id3test::Text;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using namespace std::string_literals;

namespace {

// Loads `bytes` as a file; the tag object and LoadTag's result.
TID3v2 Load(const TempDir& dir, const std::string& bytes, bool* result = nullptr) {
  WriteFile(dir / "t.mp3", bytes);
  TID3v2 tag;
  bool ok = tag.LoadTag(dir / "t.mp3");
  if (result) *result = ok;
  return tag;
}

// Names in `dir`, to see that no temporary file is left behind.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct stat Stat(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(lstat(name.c_str(), &st), 0) << name;
  return st;
}

// The file is `head` (a tag, padded or not) followed by `rest`; shows only the head when it is
// not.
void ExpectFile(const std::string& name, const std::string& head, const std::string& rest) {
  const std::string bytes = id3test::WithoutPadding(ReadFile(name), head.size());
  EXPECT_EQ(bytes.substr(0, head.size()), head) << name;
  EXPECT_TRUE(bytes.size() == head.size() + rest.size() &&
              bytes.compare(head.size(), rest.size(), rest) == 0)
      << name << ": what follows the tag differs";
}

const std::string kTrailer = "TAG" + std::string(125, 'v');

}  // namespace

// --- What SaveTag writes ----------------------------------------------------------------------

TEST(ID3v2Save, TitleOnlyTagIs25BytesBeforeTheAudio) {
  TempDir dir;
  const std::string audio = Audio();
  WriteFile(dir / "a.mp3", audio);
  TID3v2 tag;
  tag.SetTitle("Song");
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  ExpectFile(dir / "a.mp3",
             "ID3\x03\0\0\0\0\0\x0F"
             "TIT2\0\0\0\x05\0\0\0Song"s,
             audio);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.mp3"});
}

// A file without a tag holds seven empty fields: empty (or blank) ones differ in nothing.
TEST(ID3v2Save, EmptyFieldsGiveAFileWithoutTagNone) {
  TempDir dir;
  const std::string audio = Audio();
  WriteFile(dir / "a.mp3", audio);
  TID3v2 tag;
  tag.SetTitle(" ");
  tag.SetGenre("(17)");  // no genre name: the same as none
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  ExpectFile(dir / "a.mp3", "", audio);
}

TEST(ID3v2Save, TrackAndCommentFrames) {
  TempDir dir;
  WriteFile(dir / "a.mp3", Audio());
  TID3v2 tag;
  tag.SetTrack(12);
  tag.SetComment("Hi");
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  // "TRCK": body 3 (encoding byte, two digits); "COMM": body 7, 17 bytes with its header.
  ExpectFile(dir / "a.mp3",
             "ID3\x03\0\0\0\0\0\x1E"
             "TRCK\0\0\0\x03\0\0\0"
             "12"
             "COMM\0\0\0\x07\0\0\0eng\0Hi"s,
             Audio());
}

TEST(ID3v2Save, EveryFieldInTableOrderAndTheSettersTrimTheEnd) {
  TempDir dir;
  WriteFile(dir / "a.mp3", Audio());
  TID3v2 tag;
  tag.SetComment("c\t");
  tag.SetGenre("(17)Rock \n");
  tag.SetYear("1999\0"s);
  tag.SetTrack(255);
  tag.SetAlbum(" Al ");
  tag.SetArtist("Ar\x01");
  tag.SetTitle("  T");
  EXPECT_EQ(tag.Title, "  T");  // leading blanks stay
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  ExpectFile(dir / "a.mp3",
             Tag(3, Frame3("TIT2", Text("  T")) + Frame3("TPE1", Text("Ar")) +
                        Frame3("TALB", Text(" Al")) + Frame3("TRCK", Text("255")) +
                        Frame3("TYER", Text("1999")) + Frame3("TCON", Text("(17)Rock")) +
                        Frame3("COMM", Comm("", "c"))),
             Audio());
}

TEST(ID3v2Save, SizeOf20000IsWrittenAsFourSevenBitGroups) {
  TempDir dir;
  WriteFile(dir / "a.mp3", Audio());
  TID3v2 tag;
  tag.SetTitle(std::string(20000 - 11, 'a'));
  std::string rendered;
  ASSERT_TRUE(tag.RenderTag("", rendered));
  EXPECT_EQ(rendered.substr(6, 4), "\x00\x01\x1C\x20"s);
  // Saved with padding for later edits: 1/16 of the tag, the whole ending on a KiB.
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  EXPECT_EQ(ReadFile(dir / "a.mp3").substr(6, 4), "\x00\x01\x27\x76"s);
  ASSERT_TRUE(tag.LoadTag(dir / "a.mp3"));
  EXPECT_EQ(tag.TagLength, 21 * 1024);
  EXPECT_EQ(tag.Title, std::string(20000 - 11, 'a'));  // read whole
}

// RenderTag alone, without a file: what a save writes over each present tag when the fields hold
// the title "New", the year "2001" and the comment "c".
TEST(ID3v2Save, RenderTagChangesTheFramesOfTheFieldsThatDifferOnly) {
  TID3v2 tag;
  tag.SetTitle("New");
  tag.SetYear("2001");
  tag.SetComment("c");
  const std::string user = "\0k\0v"s;
  const std::string txxx3 = Frame3("TXXX", user), txxx4 = Frame(4, "TXXX", user, 0x40);
  const std::string fresh = Tag(3, Frame3("TIT2", Text("New")) + Frame3("TYER", Text("2001")) +
                                       Frame3("COMM", Comm("", "c")));
  const std::string same = Tag(3, Frame3("COMM", Comm("", " c")) + Frame3("TIT2", Text("New")) +
                                      Frame3("TYER", Text("2001 ")) + std::string(40, '\0'));
  struct {
    const char* what;
    std::string present, out;
  } cases[] = {
      {"no tag: a 2.3 tag of the non-empty fields", "", fresh},
      {"2.3: the title in its place, the artist gone, a new comment first, the year as it was",
       Tag(3, Frame3("TYER", Text(" 2001")) + Frame3("TIT2", Text("Old")) + txxx3 +
                  Frame3("TPE1", Text("Gone")) + Frame3("TIT2", Text("Older"))),
       Tag(3, Frame3("COMM", Comm("", "c")) + Frame3("TYER", Text(" 2001")) +
                  Frame3("TIT2", Text("New")) + txxx3)},
      {"2.4: stays 2.4; the year's frames become one TDRC",
       Tag(4, Frame(4, "TYER", Text("1999")) + txxx4 + Frame(4, "TDRC", Text("2000")) +
                  Frame(4, "TIT2", Text("New")) + Frame(4, "COMM", Comm("", "c"))),
       Tag(4, Frame(4, "TDRC", Text("2001")) + txxx4 + Frame(4, "TIT2", Text("New")) +
                  Frame(4, "COMM", Comm("", "c")))},
      {"2.3 with header flags: a 2.3 tag of the fields", Tag(3, txxx3, 0x40), fresh},
      {"2.2: a 2.3 tag of its frames, the new ones first",
       Tag(2, Frame(2, "TT2", Text("New")) + Frame(2, "TXX", user)),
       Tag(3, Frame3("TYER", Text("2001")) + Frame3("COMM", Comm("", "c")) +
                  Frame3("TIT2", Text("New")) + txxx3)},
      {"nothing differs: the tag as it is, padding and all", same, same},
      {"nothing differs in a 2.2 tag either",
       Tag(2, Frame(2, "TYE", Text("2001")) + Frame(2, "TT2", Text("New")) +
                  Frame(2, "COM", Comm("", "c")) + Frame(2, "PIC", "x")),
       Tag(2, Frame(2, "TYE", Text("2001")) + Frame(2, "TT2", Text("New")) +
                  Frame(2, "COM", Comm("", "c")) + Frame(2, "PIC", "x"))},
  };
  for (const auto& c : cases) {
    std::string out = "old bytes";
    ASSERT_TRUE(tag.RenderTag(c.present, out)) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
  }
}

// A 2.2 tag with a changed field: each other frame under its 2.3 id, the picture's image format
// made a MIME type; a frame 2.3 has nothing for is left out and counted.
TEST(ID3v2Save, A22TagBecomesA23TagOfItsFrames) {
  struct {
    std::string v22, v23;  // the frame after the title, before and after the save
    int dropped;
  } cases[] = {
      {Frame(2, "PIC", "\0JPG\x03d\0\xFF\xD8"s), Frame3("APIC", "\0image/jpeg\0\x03d\0\xFF\xD8"s),
       0},
      {Frame(2, "PIC", "\x01PNG\0\0\0x"s), Frame3("APIC", "\x01image/png\0\0\0\0x"s), 0},
      {Frame(2, "PIC", "\0BmP\0\0"s), Frame3("APIC", "\0image/bmp\0\0\0"s), 0},
      {Frame(2, "PIC", "\0JPG"s), "", 1},  // no picture type: not a picture
      {Frame(2, "TS2", Text("Sort")), Frame3("TSO2", Text("Sort")), 0},
      {Frame(2, "WXX", "\0d\0http://x"s), Frame3("WXXX", "\0d\0http://x"s), 0},
      {Frame(2, "CNT", "\0\0\0\x07"s), Frame3("PCNT", "\0\0\0\x07"s), 0},
      {Frame(2, "CRM", "owner\0what\0data"s), "", 1},
      {Frame(2, "XYZ", "x") + Frame(2, "ZZZ", ""), "", 2},
  };
  for (const auto& c : cases) {
    TID3v2 tag;
    tag.SetTitle("New");
    std::string out;
    int dropped = -1;
    ASSERT_TRUE(tag.RenderTag(Tag(2, Frame(2, "TT2", Text("Old")) + c.v22), out, &dropped));
    EXPECT_EQ(out, Tag(3, Frame3("TIT2", Text("New")) + c.v23)) << c.v22;
    EXPECT_EQ(dropped, c.dropped) << c.v22;
  }
  // SaveTag keeps the count; a save that drops nothing sets it back to 0.
  TempDir dir;
  WriteFile(dir / "a.mp3",
            Tag(2, Frame(2, "CRM", "o\0\0") + Frame(2, "TT2", Text("Old"))) + Audio());
  TID3v2 tag;
  tag.SetTitle("New");
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  EXPECT_EQ(tag.DroppedFrames, 1);
  ExpectFile(dir / "a.mp3", Tag(3, Frame3("TIT2", Text("New"))), Audio());
  tag.SetTitle("Newer");
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  EXPECT_EQ(tag.DroppedFrames, 0);
}

// --- What LoadTag reads -----------------------------------------------------------------------

TEST(ID3v2Load, FileWithoutTag) {
  TempDir dir;
  const std::string audio = Audio();
  bool ok = false;
  TID3v2 tag = Load(dir, audio, &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(tag.TagFound);
  EXPECT_EQ(tag.TagLength, 0);
  EXPECT_FALSE(tag.RemoveTag(dir / "t.mp3"));
  ExpectFile(dir / "t.mp3", "", audio);
}

TEST(ID3v2Load, FilesShorterThanTenBytesFailEveryOperation) {
  for (const std::string& bytes : {""s, "ID3\x03\0\0\0\0\0"s, "abc"s}) {
    TempDir dir;
    WriteFile(dir / "t.mp3", bytes);
    TID3v2 tag;
    tag.SetTitle("x");
    tag.TagFound = true;
    EXPECT_FALSE(tag.LoadTag(dir / "t.mp3"));
    EXPECT_EQ(tag.Title, "");
    EXPECT_FALSE(tag.TagFound);
    tag.SetTitle("x");
    EXPECT_FALSE(tag.SaveTag(dir / "t.mp3"));
    EXPECT_FALSE(tag.RemoveTag(dir / "t.mp3"));
    EXPECT_EQ(ReadFile(dir / "t.mp3"), bytes);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"t.mp3"});
  }
}

// What the rules read is what a save compares with: saving it again writes nothing.
TEST(ID3v2Load, TrackAndGenreRules) {
  struct {
    std::string text;
    int track;
  } tracks[] = {{"7/12", 7}, {"07", 7},         {"", 0},           {"A1", 0},
                {"300", 44}, {" 5 ", 5},        {"$1F", 31},       {"0x10", 16},
                {"X10", 16}, {"-1", 255},       {"7 /12", 0},      {"+3", 3},
                {"0x", 0},   {"2147483648", 0}, {"$100000000", 0}, {"1/2/3", 1}};
  for (const auto& c : tracks) {
    TempDir dir;
    const std::string file = Tag(3, Frame3("TRCK", Text(c.text)));
    TID3v2 tag = Load(dir, file);
    EXPECT_EQ(tag.Track, c.track) << c.text;
    EXPECT_EQ(TID3v2::ParseTrack(c.text) & 0xFF, c.track) << c.text;
    ASSERT_TRUE(tag.SaveTag(dir / "t.mp3"));
    EXPECT_EQ(ReadFile(dir / "t.mp3"), file) << c.text;
  }
  struct {
    std::string text, genre;
  } genres[] = {{"(17)", ""},           {"(17)Rock", "Rock"}, {"Rock", "Rock"},
                {"(17) Rock", " Rock"}, {"17", "17"},         {" (1)(2)Pop ", "Pop"}};
  for (const auto& c : genres) {
    TempDir dir;
    const std::string file = Tag(3, Frame3("TCON", Text(c.text)));
    TID3v2 tag = Load(dir, file);
    EXPECT_EQ(tag.Genre, c.genre) << c.text;
    ASSERT_TRUE(tag.SaveTag(dir / "t.mp3"));
    EXPECT_EQ(ReadFile(dir / "t.mp3"), file) << c.text;
  }
}

TEST(ID3v2Load, TextInEveryEncodingBecomesUtf8) {
  const std::string fffd = "\uFFFD";
  std::string longUtf16 = "\x01\xFF\xFE"s;  // 3000 UTF-16LE "a", a pair, then "z"
  for (int i = 0; i < 3000; ++i) longUtf16 += "a\0"s;
  longUtf16 += "\x3D\xD8\x00\xDEz\0"s;
  struct {
    std::string body, title;
  } cases[] = {
      {Text("Caf\xE9\x80"), "Caf\u00E9\u0080"},  // ISO-8859-1: 0x80 is U+0080
      {"\x01\xFF\xFE"
       "C\0a\0f\0\xE9\0\xAC\x20\0\0"s,
       "Caf\u00E9\u20AC"},
      {"\x01\xFE\xFF\0C\0a\x65\xE5"s, "Ca\u65E5"},
      {"\x01"
       "C\0a\0"s,
       "Ca"},                 // no byte-order mark, not beginning with a zero byte: little-endian
      {"\x01\0C\0a"s, "Ca"},  // no byte-order mark, a zero byte first: big-endian
      {"\x01\xFF\xFE"
       "C\0a\0b"s,
       "Ca" + fffd},  // odd length
      {"\x01\xFF\xFE"
       "C\0\x3D\xD8"
       "a\0"s,
       "C" + fffd + "a"},  // unpaired surrogate
      {"\x02\0C\0a\x20\xAC"s, "Ca\u20AC"},
      {"\x02\x20\xAC\0a"s,
       "\u20AC"
       "a"},  // big-endian even when the first byte is not 0
      {"\x02\xD8\x3D\xDE\x00"s, "\U0001F600"},
      {"\x03"
       "Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5"s,
       "Caf\u00E9 \u20AC \u65E5"},
      {"\x03"
       "A\xC3"s,
       "A" + fffd},
      {"\x03"
       "A\xC0\xAF\xED\xA0\x80"
       "B"s,
       "A" + fffd + fffd + fffd + fffd + fffd + "B"},
      {"\x05Song"s, "Song"},  // unknown encoding: ISO-8859-1 text, the low byte trimmed
      {"ASong"s, "ASong"},
      {""s, ""},
      {longUtf16, std::string(3000, 'a') + "\U0001F600z"},  // read whole, not cut
      {"\x03"s + std::string(5000, 'a') + "\xE2\x82\xAC", std::string(5000, 'a') + "\u20AC"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    EXPECT_EQ(Load(dir, Tag(3, Frame3("TIT2", c.body))).Title, c.title)
        << testing::PrintToString(c.body.substr(0, 40));
  }
}

TEST(ID3v2Load, CommentIsTheLastCommentWithoutDescription) {
  struct {
    std::string frames, comment;
  } cases[] = {
      {Frame3("COMM", Comm("iTunNORM", " 0000 0001")), ""},
      {Frame3("COMM", Comm("", "first")) + Frame3("COMM", Comm("iTunNORM", "x")), "first"},
      {Frame3("COMM", Comm("", "a")) + Frame3("COMM", Comm("", "b")), "b"},
      {Frame3("COMM", Comm("", "  spaced \0"s)), "spaced"},
      {Frame3("COMM",
              "\x01"
              "eng\xFF\xFE\0\0\xFF\xFEh\0i\0"s),
       "hi"},
      {Frame3("COMM",
              "\x01"
              "eng\xFF\xFE"
              "d\0\0\0\xFF\xFEx\0"s),
       ""},
      {Frame3("COMM",
              "\x02"
              "eng\0\0\0h\0i"s),
       "hi"},
      {Frame3("COMM",
              "\x03"
              "eng\0\xC3\xA9"s),
       "\u00E9"},
      {Frame3("COMM", Comm("", std::string(3000, 'c'))), std::string(3000, 'c')},
      {Frame3("COMM", "\0eng"s), ""},
      {Frame3("COMM", "\0e"s), ""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    EXPECT_EQ(Load(dir, Tag(3, c.frames)).Comment, c.comment) << c.frames;
  }
}

TEST(ID3v2Load, FrameWalk) {
  const std::string title = Frame3("TIT2", Text("T"));
  struct {
    const char* what;
    std::string tag;
    std::string title, artist;
  } cases[] = {
      {"later frame wins", Tag(3, title + Frame3("TIT2", Text("U"))), "U", ""},
      {"300-byte body", Tag(3, Frame3("TIT2", Text(std::string(299, 'b')))), std::string(299, 'b'),
       ""},
      {"zero-size frame", Tag(3, Frame3("TIT2", "") + Frame3("TPE1", Text("A"))), "", "A"},
      {"padding ends the walk", Tag(3, title + std::string(20, '\0') + Frame3("TPE1", Text("A"))),
       "T", ""},
      {"frame past the tag", Tag(3, title + "TPE1\0\0\x03\xE8\0\0\0A"s), "T", ""},
      {"size overflows", Tag(3, title + "TPE1\xFF\xFF\xFF\xFF\0\0\0A"s), "T", ""},
      {"header cut by the tag end", Tag(3, title + "TPE1\0\0"s), "T", ""},
      {"unknown frames skipped",
       Tag(3, Frame3("APIC", std::string(400, '\x7F')) + Frame3("TXXX", "\0d\0v"s) + title), "T",
       ""},
      {"a frame across the end of the first page, one after it",
       Tag(3, Frame3("APIC", std::string(4070, '\x7F')) + title + Frame3("TPE1", Text("A"))), "T",
       "A"},
      {"frames after 16 KiB of another",
       Tag(3, Frame3("APIC", std::string(17000, '\x7F')) + title + Frame3("TPE1", Text("A"))), "T",
       "A"},
      {"a long frame across the end of the first 16 KiB",
       Tag(3, Frame3("APIC", std::string(15000, '\x7F')) +
                  Frame3("TIT2", Text(std::string(9000, 't'))) + Frame3("TPE1", Text("A"))),
       std::string(9000, 't'), "A"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TID3v2 tag = Load(dir, c.tag + Audio());
    EXPECT_EQ(tag.Title, c.title) << c.what;
    EXPECT_EQ(tag.Artist, c.artist) << c.what;
  }
}

TEST(ID3v2Load, Versions22And24) {
  TempDir dir;
  TID3v2 tag = Load(dir, Tag(2, Frame(2, "TT2",
                                      "\x01\xFF\xFE"
                                      "C\0\xE9\0"s) +
                                    Frame(2, "TP1", Text("Ar")) + Frame(2, "TAL", Text("Al")) +
                                    Frame(2, "TRK", Text("4/9")) + Frame(2, "TYE", Text("1987")) +
                                    Frame(2, "TCO", Text("(8)Jazz")) +
                                    Frame(2, "COM", Comm("", "two")) + Frame(2, "PIC", "x")) +
                             Audio());
  EXPECT_EQ(tag.MajorVersion, 2);
  EXPECT_EQ(tag.Title, "C\u00E9");  // UCS-2 with a byte-order mark
  EXPECT_EQ(tag.Artist, "Ar");
  EXPECT_EQ(tag.Album, "Al");
  EXPECT_EQ(tag.Track, 4);
  EXPECT_EQ(tag.Year, "1987");
  EXPECT_EQ(tag.Genre, "Jazz");
  EXPECT_EQ(tag.Comment, "two");

  // 2.4 sizes are 7-bit groups: 200 is 01 48, where a plain number would be 00 C8.
  const std::string frames24 = Frame(4, "TIT2", Text(std::string(199, 'x'))) +
                               Frame(4, "TDRC",
                                     "\x03"
                                     "2004-05-06"s) +
                               Frame(4, "TPE1",
                                     "\0\0\0\x03"
                                     "Ar"s,
                                     0, 0x01) +  // length indicator
                               Frame(4, "COMM", Comm("", "four", 3));
  tag = Load(dir, Tag(4, frames24) + Audio());
  EXPECT_EQ(tag.MajorVersion, 4);
  EXPECT_EQ(tag.Title, std::string(199, 'x'));
  EXPECT_EQ(tag.Year, "2004-05-06");
  EXPECT_EQ(tag.Artist, "Ar");  // the length indicator is passed over
  EXPECT_EQ(tag.Comment, "four");

  // With header flags, or of another version, the tag is recognised but nothing is read.
  for (const std::string& other :
       {Tag(4, frames24, 0x40), Tag(2, frames24, 0x40), Tag(5, frames24)}) {
    tag = Load(dir, other + Audio());
    EXPECT_TRUE(tag.TagFound);
    EXPECT_EQ(tag.MajorVersion, other[3]);
    EXPECT_EQ(tag.TagLength, static_cast<int>(frames24.size() + 10));
    EXPECT_EQ(tag.Title, "");
  }
}

// Bad sizes never cost audio: the tag length is 0, so a save keeps every old byte behind the new
// tag, and a removal leaves the file as it is. (A size past the end of the file: ID3v2LayoutTest.)
TEST(ID3v2Load, BadTagSizesSkipNothing) {
  const std::string frames = Frame3("TIT2", Text("Old"));
  const std::string audio = Audio();
  struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"size byte with bit 7", "ID3\x03\0\0\0\0\0\x8E"s + frames + audio},  // 0x0E masked
      {"tag end inside the ID3v1 trailer",
       Header(3, static_cast<std::uint32_t>(frames.size() + audio.size() + 3)) + frames + audio +
           kTrailer},
      {"garbage after ID3", "ID3garbage-garbage"s + audio},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TID3v2 tag = Load(dir, c.file);
    EXPECT_TRUE(tag.TagFound) << c.what;
    EXPECT_EQ(tag.TagLength, 0) << c.what;
    EXPECT_EQ(tag.Title, "") << c.what;
    EXPECT_TRUE(tag.RemoveTag(dir / "t.mp3")) << c.what;
    ExpectFile(dir / "t.mp3", "", c.file);
    tag.SetTitle("New");
    ASSERT_TRUE(tag.SaveTag(dir / "t.mp3")) << c.what;
    ExpectFile(dir / "t.mp3", Tag(3, Frame3("TIT2", Text("New"))), c.file);
  }
  // A tag that ends right where the trailer begins is sound.
  TempDir dir;
  TID3v2 tag = Load(dir, Tag(3, frames) + kTrailer);
  EXPECT_EQ(tag.TagLength, static_cast<int>(frames.size() + 10));
  EXPECT_EQ(tag.Title, "Old");
}

// --- Saving over a present tag and removing it -------------------------------------------------

TEST(ID3v2Rewrite, ReplacesThePresentTagAndKeepsWhatFollows) {
  const std::string rest = Audio() + kTrailer;
  const std::string seven = Tag(3, Frame3("TIT2", Text("New")) + Frame3("TRCK", Text("3")));
  struct {
    const char* what;
    std::string present, saved;
  } cases[] = {
      {"no tag", "", seven},
      // The track, new to the tag, goes before the frames it had.
      {"2.3 tag with padding", Tag(3, Frame3("TIT2", Text("Old")) + std::string(300, '\0')),
       Tag(3, Frame3("TRCK", Text("3")) + Frame3("TIT2", Text("New")))},
      {"2.4 tag", Tag(4, Frame(4, "TIT2", Text("Old"))),
       Tag(4, Frame(4, "TRCK", Text("3")) + Frame(4, "TIT2", Text("New")))},
      {"2.2 tag with a picture: a 2.3 tag of its frames",
       Tag(2, Frame(2, "TT2", Text("Old")) + Frame(2, "PIC", "\0PNG\x03\0img"s)),
       Tag(3, Frame3("TRCK", Text("3")) + Frame3("TIT2", Text("New")) +
                  Frame3("APIC", "\0image/png\0\x03\0img"s))},
      {"unsynchronised 2.3 tag: its frames kept, the flag cleared",
       Tag(3, Frame3("PRIV", "x"), 0x80),
       Tag(3, Frame3("TIT2", Text("New")) + Frame3("TRCK", Text("3")) + Frame3("PRIV", "x"))},
      {"2.3 tag with an extended header past its end",
       Tag(3, Be32(100) + Frame3("PRIV", "x"), 0x40), seven},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.mp3", c.present + rest);
    TID3v2 tag;
    tag.SetTitle("New");
    tag.SetTrack(3);
    ASSERT_TRUE(tag.SaveTag(dir / "a.mp3")) << c.what;
    ExpectFile(dir / "a.mp3", c.saved, rest);
    ASSERT_TRUE(tag.LoadTag(dir / "a.mp3"));
    EXPECT_EQ(tag.Title, "New");
    EXPECT_EQ(tag.MajorVersion, c.saved[3]);
    EXPECT_TRUE(tag.RemoveTag(dir / "a.mp3")) << c.what;
    ExpectFile(dir / "a.mp3", "", rest);
    EXPECT_FALSE(tag.RemoveTag(dir / "a.mp3")) << c.what;
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.mp3"}) << c.what;
  }
}

// A tag that fits in the space of the present one, padding and all, is written over it in the
// same file (same inode, same size, the audio untouched); one that does not, or a first tag, makes
// a new file whose tag has at least 1 KiB of padding for the next edits.
TEST(ID3v2Rewrite, InPlaceWhenTheTagFitsElseANewFileWithPadding) {
  const std::string padded = Tag(3, Frame3("TIT2", Text("Old")) + std::string(20, '\0'));
  const std::string bare = Tag(3, Frame3("TIT2", Text("Old")));
  struct Case {
    const char* what;
    std::string head, tail;
    std::string title;
    bool inPlace;
  } cases[] = {
      {"fits exactly", padded, "", std::string(23, 't'), true},
      {"one byte too long", padded, "", std::string(24, 't'), false},
      {"no padding, same length", bare, "", "New", true},
      {"no padding, longer", bare, "", "Newer", false},
      {"no tag", "", "", "New", false},
      {"ID3v1 only", "", kTrailer, "New", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, c.head + Audio() + c.tail);
    const struct stat before = Stat(name);
    TID3v2 tag;
    tag.SetTitle(c.title);
    ASSERT_TRUE(tag.SaveTag(name));
    const struct stat after = Stat(name);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    ASSERT_TRUE(tag.LoadTag(name));
    EXPECT_EQ(tag.Title, c.title);
    if (c.inPlace) {
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(tag.TagLength, static_cast<int>(c.head.size()));
    } else {
      const std::string unpadded = Tag(3, Frame3("TIT2", Text(c.title)));
      EXPECT_GE(tag.TagLength, static_cast<int>(unpadded.size()) + 1024);
      EXPECT_EQ(tag.TagLength % 1024, 0);
      ExpectFile(name, unpadded, Audio() + c.tail);
    }
    EXPECT_EQ(ReadFile(name).substr(static_cast<std::size_t>(tag.TagLength)), Audio() + c.tail);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.mp3"});
  }
}

TEST(ID3v2Rewrite, FileThatIsOnlyATag) {
  TempDir dir;
  WriteFile(dir / "a.mp3", Tag(3, Frame3("TIT2", Text("Old"))));
  TID3v2 tag;
  tag.SetArtist("A");
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  ExpectFile(dir / "a.mp3", Tag(3, Frame3("TPE1", Text("A"))), "");
  ASSERT_TRUE(tag.RemoveTag(dir / "a.mp3"));
  EXPECT_EQ(ReadFile(dir / "a.mp3"), "");
}

TEST(ID3v2Rewrite, CarriesTheOtherFramesOfA23Tag) {
  TempDir dir;
  const std::string audio = Audio();
  const std::string picture = Frame3("APIC", "\0image/png\0\x03\0"s + std::string(700, '\x89'));
  const std::string described = Frame3("COMM", Comm("iTunNORM", " 00000A 00000B"));
  const std::string user = "TXXX\0\0\0\x04\x40\x00\0k\0v"s;  // status flag kept as it is
  WriteFile(dir / "a.mp3",
            Tag(3, Frame3("TIT2", Text("Old")) + picture + Frame3("TYER", Text("1990")) +
                       Frame3("COMM", Comm("", "old")) + described + Frame3("PRIV", "") + user +
                       std::string(64, '\0')) +
                audio);
  TID3v2 tag;
  ASSERT_TRUE(tag.LoadTag(dir / "a.mp3"));
  EXPECT_EQ(tag.Comment, "old");
  tag.SetTitle("New");
  tag.SetComment("new");
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  // The new frames where the old ones were, the others whole and in order, the empty PRIV frame
  // too; the padding is dropped.
  ExpectFile(dir / "a.mp3",
             Tag(3, Frame3("TIT2", Text("New")) + picture + Frame3("TYER", Text("1990")) +
                        Frame3("COMM", Comm("", "new")) + described + Frame3("PRIV", "") + user),
             audio);
  // RemoveTag removes them all.
  ASSERT_TRUE(tag.RemoveTag(dir / "a.mp3"));
  ExpectFile(dir / "a.mp3", "", audio);
}

TEST(ID3v2Rewrite, KeepsA24TagAndItsFramesAsTheyAre) {
  TempDir dir;
  const std::string audio = Audio();
  const std::string kept = Frame(4, "TDRC", Text("2001-05-03T10:30")) +
                           Frame(4, "APIC", "\0image/png\0\x03\0"s + std::string(300, '\x89'),
                                 0x60) +                                     // file/tag alter
                           Frame(4, "TXXX", "\0\0\0\x03\0k\0v"s, 0, 0x01) +  // format flag
                           Frame(4, "TSOP", Text("Sort")) +
                           Frame(4, "COMM", Comm("d", "x", 3));
  const std::string present = Tag(4, Frame(4, "TIT2", Text("Old")) + kept);
  WriteFile(dir / "a.mp3", present + audio);
  TID3v2 tag;
  ASSERT_TRUE(tag.LoadTag(dir / "a.mp3"));
  EXPECT_EQ(tag.Year, "2001-05-03T10:30");
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));  // nothing differs
  ExpectFile(dir / "a.mp3", present, audio);
  tag.SetTitle("\u65B0");  // not ISO-8859-1: UTF-8 in a 2.4 tag
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  ExpectFile(dir / "a.mp3", Tag(4, Frame(4, "TIT2", "\x03\u65B0"s) + kept), audio);
}

// A tag with frames of every kind: a field changed alone replaces its own frame in its place, and
// every other frame stays byte for byte where it was, in a tag of the same version before the
// same audio. What the read rules cut, parse or trim (a track "07/12", a full date, two artists,
// trailing blanks, a comment's language) is kept while its field is left alone.
TEST(ID3v2Rewrite, ChangingOneFieldLeavesEveryOtherFrameAsItWas) {
  const std::string audio = Audio();
  const std::string cyrillic = "\u0410\u043B\u044C\u0431\u043E\u043C";
  for (int version : {3, 4}) {
    SCOPED_TRACE(version);
    auto frame = [&](std::string_view id, const std::string& body, std::uint8_t status = 0,
                     std::uint8_t format = 0) { return Frame(version, id, body, status, format); };
    std::vector<std::string> frames = {
        frame("TIT2", "\x01\xFF\xFE"s + id3test::Utf16Le("\u65E5\u672C  ") + "\0\0"s),
        frame("TXXX", "\0replaygain\0-6 dB"s),
        version == 4 ? frame("TPE1",
                             "\x03"
                             "First\0Second"s)
                     : frame("TPE1", Text("First/Second")),
        frame("TALB", Text("Old album")),
        frame("APIC", "\0image/png\0\x03\0"s + std::string(3000, '\x89'), 0x40),
        frame("TRCK", Text("07/12")),
        version == 4 ? frame("TDRC", Text("2004-05-03T10:30")) : frame("TYER", Text("2004 ")),
        frame("TCON", Text("(17)Rock")),
        frame("COMM", Comm("iTunNORM", " 0000 0001")),
        frame("COMM",
              "\x01"
              "deu\xFF\xFE\0\0\xFF\xFE"s +
                  id3test::Utf16Le(std::string(3000, 'c'))),
        frame("PRIV", "owner\0data"s),
        frame("TSOP", Text("Sort name")),
        frame("TXXX", "\0\0\0\x05x"s, 0, version == 4 ? 0x01 : 0),  // 2.4: not plain text
    };
    const std::string albumFrame = version == 4
                                       ? frame("TALB", "\x03" + cyrillic)
                                       : frame("TALB", "\x01\xFF\xFE" + id3test::Utf16Le(cyrillic));
    struct {
      const char* what;
      std::function<void(TID3v2&)> change;
      std::size_t at;           // the frame replaced
      std::string replacement;  // none: removed
    } cases[] = {
        {"title", [](TID3v2& t) { t.SetTitle("New"); }, 0, frame("TIT2", Text("New"))},
        {"artist", [](TID3v2& t) { t.SetArtist("New"); }, 2, frame("TPE1", Text("New"))},
        {"album", [&](TID3v2& t) { t.SetAlbum(cyrillic); }, 3, albumFrame},
        {"track", [](TID3v2& t) { t.SetTrack(8); }, 5, frame("TRCK", Text("8"))},
        {"year", [](TID3v2& t) { t.SetYear("2005"); }, 6,
         frame(version == 4 ? "TDRC" : "TYER", Text("2005"))},
        {"genre", [](TID3v2& t) { t.SetGenre("Jazz"); }, 7, frame("TCON", Text("Jazz"))},
        {"comment", [](TID3v2& t) { t.SetComment("New"); }, 9, frame("COMM", Comm("", "New"))},
        {"comment emptied", [](TID3v2& t) { t.SetComment(""); }, 9, ""},
    };
    for (const auto& c : cases) {
      TempDir dir;
      const std::string name = dir / "a.mp3";
      std::string all;
      for (const std::string& f : frames) all += f;
      WriteFile(name, Tag(version, all) + audio);
      TID3v2 tag;
      ASSERT_TRUE(tag.LoadTag(name));
      EXPECT_EQ(tag.Title, "\u65E5\u672C");
      EXPECT_EQ(tag.Artist, version == 4 ? "First\0Second"s : "First/Second");
      EXPECT_EQ(tag.Track, 7);
      EXPECT_EQ(tag.Genre, "Rock");
      EXPECT_EQ(tag.Comment, std::string(3000, 'c'));
      // The fields as read, and as the read rules see them, differ in nothing.
      tag.SetTrack(7);
      tag.SetGenre("Rock");
      ASSERT_TRUE(tag.SaveTag(name));
      ExpectFile(name, Tag(version, all), audio);

      c.change(tag);
      ASSERT_TRUE(tag.SaveTag(name)) << c.what;
      std::string expected;
      for (std::size_t i = 0; i < frames.size(); ++i)
        expected += i == c.at ? c.replacement : frames[i];
      ExpectFile(name, Tag(version, expected), audio);
    }
  }
}

// Text that cannot be decoded is read as far as it makes sense, with U+FFFD for the rest, and its
// frame is carried as it was while its field is left alone; an edit of the field replaces it.
TEST(ID3v2Rewrite, BadTextIsReadAsFarAsItGoesAndCarriedAsItWas) {
  const std::string fffd = "\uFFFD";
  std::string huge = "\x01\xFF\xFE"s;  // 3 MB of UTF-16 text
  for (int i = 0; i < 1500000; ++i) huge += i % 2 ? "b\0"s : "\xE5\x65"s;
  std::string hugeText;
  for (int i = 0; i < 1500000; ++i) hugeText += i % 2 ? "b" : "\u65E5";
  struct {
    const char* what;
    int version;
    std::string title;  // the frame
    std::string read;
  } cases[] = {
      {"invalid UTF-8", 4,
       Frame(4, "TIT2",
             "\x03"
             "A\xFF\xC3(B"s),
       "A" + fffd + fffd + "(B"},
      {"unpaired surrogates", 3,
       Frame3("TIT2",
              "\x01\xFF\xFE\x00\xDC"
              "A\0\x3D\xD8"s),
       fffd + "A" + fffd},
      {"odd UTF-16 length", 3, Frame3("TIT2", "\x02\0A\x20"s), "A" + fffd},
      {"UTF-16 ended by half a terminator", 3, Frame3("TIT2", "\x02\0A\0"s), "A"},
      {"UTF-16 without a mark", 3, Frame3("TIT2", "\x01\0A\0B"s), "AB"},
      {"2.4 frame compressed", 4, Frame(4, "TIT2", "\0\0\0\x02\0T"s, 0, 0x09), ""},
      {"a text of megabytes", 3, Frame3("TIT2", huge), hugeText},
  };
  const std::string audio = Audio();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir / "a.mp3";
    const std::string album = Frame(c.version, "TALB", Text("Old"));
    WriteFile(name, Tag(c.version, c.title + album) + audio);
    TID3v2 tag;
    ASSERT_TRUE(tag.LoadTag(name));
    EXPECT_TRUE(tag.Title == c.read);
    tag.SetAlbum("New");
    ASSERT_TRUE(tag.SaveTag(name));
    ExpectFile(name, Tag(c.version, c.title + Frame(c.version, "TALB", Text("New"))), audio);
    tag.SetTitle("Edited");
    ASSERT_TRUE(tag.SaveTag(name));
    ExpectFile(name,
               Tag(c.version, Frame(c.version, "TIT2", Text("Edited")) +
                                  Frame(c.version, "TALB", Text("New"))),
               audio);
  }
}

TEST(ID3v2Rewrite, SaveThatChangesNothingWritesNothing) {
  TempDir dir;
  const std::string name = dir / "a.mp3";
  WriteFile(name, Tag(3, Frame3("TIT2", Text("T")) + Frame3("APIC", "pic")) + Audio());
  TID3v2 tag;
  ASSERT_TRUE(tag.LoadTag(name));
  ASSERT_TRUE(tag.SaveTag(name));  // the frame order is the same: nothing to change
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  const std::string before = ReadFile(name);
  const ino_t inode = Stat(name).st_ino;
  ASSERT_TRUE(tag.SaveTag(name));
  EXPECT_EQ(Stat(name).st_ino, inode);
  ExpectFile(name, "", before);
  EXPECT_EQ(Stat(name).st_mode & 07777, 0644u);  // the attribute step still runs

  // A removal that would skip nothing writes nothing either.
  WriteFile(name, "ID3\x03\0\0\0\0\0\x8E"s + Audio());
  const ino_t inode2 = Stat(name).st_ino;
  EXPECT_TRUE(tag.RemoveTag(name));
  EXPECT_EQ(Stat(name).st_ino, inode2);

  // A save that does change the file replaces it.
  tag.SetTitle("U");
  ASSERT_TRUE(tag.SaveTag(name));
  EXPECT_NE(Stat(name).st_ino, inode2);
}

TEST(ID3v2Rewrite, SymbolicLinkIsFollowed) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "music").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "links").c_str(), 0755), 0);
  WriteFile(dir / "music/a.mp3", Audio());
  ASSERT_EQ(symlink("../music/a.mp3", (dir / "links/a.mp3").c_str()), 0);
  TID3v2 tag;
  tag.SetTitle("Linked");
  ASSERT_TRUE(tag.SaveTag(dir / "links/a.mp3"));
  EXPECT_TRUE(S_ISLNK(Stat(dir / "links/a.mp3").st_mode));
  ExpectFile(dir / "music/a.mp3", Tag(3, Frame3("TIT2", Text("Linked"))), Audio());
  ASSERT_TRUE(tag.RemoveTag(dir / "links/a.mp3"));
  ExpectFile(dir / "music/a.mp3", "", Audio());
  EXPECT_EQ(Names(dir / "music"), std::vector<std::string>{"a.mp3"});
  EXPECT_EQ(Names(dir / "links"), std::vector<std::string>{"a.mp3"});

  // A file reached through a linked folder is rewritten in that folder.
  ASSERT_EQ(symlink("music", (dir / "shelf").c_str()), 0);
  tag.SetTitle("Shelved");
  ASSERT_TRUE(tag.SaveTag(dir / "shelf/a.mp3"));
  EXPECT_TRUE(S_ISLNK(Stat(dir / "shelf").st_mode));
  ExpectFile(dir / "music/a.mp3", Tag(3, Frame3("TIT2", Text("Shelved"))), Audio());
  EXPECT_EQ(Names(dir / "music"), std::vector<std::string>{"a.mp3"});
}

TEST(ID3v2Rewrite, KeepsPermissionsAndOwner) {
  TempDir dir;
  const std::string name = dir / "a.mp3";
  WriteFile(name, Audio());
  ASSERT_EQ(chmod(name.c_str(), 0640), 0);
  const bool root = testing_support::IsRoot();
  if (root) {
    ASSERT_EQ(chown(name.c_str(), 1234, 5678), 0);
  }
  TID3v2 tag;
  tag.SetTitle("T");
  ASSERT_TRUE(tag.SaveTag(name));
  struct stat st = Stat(name);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  ASSERT_TRUE(tag.RemoveTag(name));
  EXPECT_EQ(Stat(name).st_mode & 07777, 0644u);  // plus owner write
}

// What holds a name another tool might give a temporary file is left alone, and a save or a
// removal leaves no temporary file of its own behind.
TEST(ID3v2Rewrite, LeavesNoTemporaryFileAndTouchesNoOtherFile) {
  const std::string audio = Audio();
  const std::function<void(const std::string&)> plant[] = {
      [](const std::string& at) { WriteFile(at, "stale"); },
      [](const std::string& at) { ASSERT_EQ(symlink("victim", at.c_str()), 0); },
      [](const std::string& at) { ASSERT_EQ(mkdir(at.c_str(), 0755), 0); },
  };
  for (const auto& planted : plant) {
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, audio);
    WriteFile(dir / "victim", "victim");
    planted(name + "~");
    const struct stat before = Stat(name + "~");
    TID3v2 tag;
    tag.SetTitle("T");
    ASSERT_TRUE(tag.SaveTag(name));
    ExpectFile(name, Tag(3, Frame3("TIT2", Text("T"))), audio);
    ASSERT_TRUE(tag.RemoveTag(name));
    ExpectFile(name, "", audio);

    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.mp3", "a.mp3~", "victim"}));
    EXPECT_EQ(ReadFile(dir / "victim"), "victim");
    const struct stat after = Stat(name + "~");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (S_ISREG(after.st_mode)) {
      EXPECT_EQ(ReadFile(name + "~"), "stale");
    }
  }
}

TEST(ID3v2Rewrite, OnlyRegularFiles) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo.mp3").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir / "folder.mp3").c_str(), 0755), 0);
  for (const std::string& name : {dir / "fifo.mp3", dir / "folder.mp3", dir / "missing.mp3"}) {
    TID3v2 tag;
    tag.SetTitle("T");
    EXPECT_FALSE(tag.LoadTag(name)) << name;
    EXPECT_FALSE(tag.SaveTag(name)) << name;
    EXPECT_FALSE(tag.RemoveTag(name)) << name;
  }
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"fifo.mp3", "folder.mp3"}));
}

TEST(ID3v2Rewrite, FullDiskLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string mnt = dir / "mnt";
  ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
  testing_support::ScopedMount mount;
  if (!mount.Tmpfs(mnt, 64 * 1024))
    GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << mount.error();
  // 40 000 bytes fit in 64 KiB once, not twice.
  std::string content = Tag(3, Frame3("TIT2", Text("Old")));
  std::mt19937 random(7);
  while (content.size() < 40000) content.push_back(static_cast<char>(random()));
  const std::string name = mnt + "/a.mp3";
  WriteFile(name, content);
  TID3v2 tag;
  tag.SetTitle("New title");
  EXPECT_FALSE(tag.SaveTag(name));
  ExpectFile(name, "", content);
  EXPECT_FALSE(tag.RemoveTag(name));
  ExpectFile(name, "", content);
  EXPECT_EQ(Names(mnt), std::vector<std::string>{"a.mp3"});
}
