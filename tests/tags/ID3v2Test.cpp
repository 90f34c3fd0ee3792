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

// The file is `head` followed by `rest`; shows only the head when it is not.
void ExpectFile(const std::string& name, const std::string& head, const std::string& rest) {
  const std::string bytes = ReadFile(name);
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

TEST(ID3v2Save, EmptyFieldsWriteABareHeader) {
  TempDir dir;
  const std::string audio = Audio();
  WriteFile(dir / "a.mp3", audio);
  TID3v2 tag;
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  ExpectFile(dir / "a.mp3", "ID3\x03\0\0\0\0\0\0"s, audio);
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
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  EXPECT_EQ(ReadFile(dir / "a.mp3").substr(6, 4), "\x00\x01\x1C\x20"s);
  ASSERT_TRUE(tag.LoadTag(dir / "a.mp3"));
  EXPECT_EQ(tag.TagLength, 20010);
  EXPECT_EQ(tag.Title, std::string(249, 'a'));  // 250 body bytes: encoding byte and 249 letters
}

// RenderTag alone, without a file: the fields' frames, then what a present tag carries.
TEST(ID3v2Save, RenderTagCarriesOnlyFromTagsOfVersions23And24WithoutFlags) {
  TID3v2 tag;
  tag.SetTitle("New");
  tag.SetComment("c");
  const std::string own = Frame3("TIT2", Text("New")) + Frame3("COMM", Comm("", "c"));
  const std::string user = "\0k\0v"s;
  struct {
    const char* what;
    std::string present, carried;
  } cases[] = {
      {"no present tag", "", ""},
      {"2.3", Tag(3, Frame3("TIT2", Text("Old")) + Frame3("TXXX", user)), Frame3("TXXX", user)},
      {"2.4", Tag(4, Frame(4, "TDRC", Text("2001")) + Frame(4, "TXXX", user, 0x40)),
       Frame(3, "TXXX", user, 0x80)},
      {"2.3 with header flags", Tag(3, Frame3("TXXX", user), 0x40), ""},
      {"2.2", Tag(2, Frame(2, "TXX", user)), ""},
  };
  for (const auto& c : cases) {
    std::string out = "old bytes";
    ASSERT_TRUE(tag.RenderTag(c.present, out)) << c.what;
    EXPECT_EQ(out, Tag(3, own + c.carried)) << c.what;
  }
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
    TID3v2 tag = Load(dir, Tag(3, Frame3("TRCK", Text(c.text))));
    EXPECT_EQ(tag.Track, c.track) << c.text;
    EXPECT_EQ(TID3v2::ParseTrack(c.text) & 0xFF, c.track) << c.text;
  }
  struct {
    std::string text, genre;
  } genres[] = {{"(17)", ""},           {"(17)Rock", "Rock"}, {"Rock", "Rock"},
                {"(17) Rock", " Rock"}, {"17", "17"},         {" (1)(2)Pop ", "Pop"}};
  for (const auto& c : genres) {
    TempDir dir;
    EXPECT_EQ(Load(dir, Tag(3, Frame3("TCON", Text(c.text)))).Genre, c.genre) << c.text;
  }
}

TEST(ID3v2Load, TextInEveryEncodingBecomesCodePageText) {
  std::string aa;  // 122 UTF-16LE "a", then a pair split by the 250-byte cut
  for (int i = 0; i < 122; ++i) aa += "a\0"s;
  struct {
    std::string body, title;
  } cases[] = {
      {Text("Caf\xE9\x80"), "Caf\xE9\x80"},  // encoding 0: the bytes as they are
      {"\x01\xFF\xFE"
       "C\0a\0f\0\xE9\0\xAC\x20\0\0"s,
       "Caf\xE9\x80"},
      {"\x01\xFE\xFF\0C\0a\x65\xE5"s, "Ca?"},
      {"\x01"
       "C\0a\0"s,
       "Ca"},  // no byte-order mark
      {"\x01\0C\0a"s, "Ca"},
      {"\x01\xFF\xFE"
       "C\0a\0b"s,
       "Ca"},  // odd length
      {"\x02\0C\0a\x20\xAC"s, "Ca\x80"},
      {"\x02\x20\xAC\0a"s,
       "\x80"
       "a"},  // big-endian even when the first byte is not 0
      {"\x03"
       "Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5"s,
       "Caf\xE9 \x80 ?"},
      {"\x03"
       "A\xC3"s,
       "A?"},
      {"\x05Song"s, "Song"},  // unknown encoding: single-byte text, the low byte trimmed
      {"ASong"s, "ASong"},
      {""s, ""},
      {"\x01\xFF\xFE"s + aa + "\x3D\xD8\x00\xDE"s + std::string(20, 'x'), std::string(122, 'a')},
      {"\x03"s + std::string(248, 'a') + "\xE2\x82\xAC tail", std::string(248, 'a')},
  };
  for (const auto& c : cases) {
    TempDir dir;
    EXPECT_EQ(Load(dir, Tag(3, Frame3("TIT2", c.body))).Title, c.title) << c.body;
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
       "\xE9"},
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
      {"300-byte body", Tag(3, Frame3("TIT2", Text(std::string(299, 'b')))), std::string(249, 'b'),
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
  EXPECT_EQ(tag.Title, "C\xE9");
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
  EXPECT_EQ(tag.Artist, "");  // format flags: not plain text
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
// tag, and a removal leaves the file as it is.
TEST(ID3v2Load, BadTagSizesSkipNothing) {
  const std::string frames = Frame3("TIT2", Text("Old"));
  const std::string audio = Audio();
  struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"size byte with bit 7", "ID3\x03\0\0\0\0\0\x8E"s + frames + audio},  // 0x0E masked
      {"size past the end", Header(3, 1000000) + frames + audio},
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
  struct {
    const char* what;
    std::string present;
  } cases[] = {
      {"no tag", ""},
      {"2.3 tag with padding", Tag(3, Frame3("TIT2", Text("Old")) + std::string(300, '\0'))},
      {"2.4 tag", Tag(4, Frame(4, "TIT2", Text("Old")))},
      {"2.2 tag with a picture", Tag(2, Frame(2, "TT2", Text("Old")) + Frame(2, "PIC", "img"))},
      {"2.3 tag with header flags", Tag(3, Frame3("PRIV", "x"), 0x80)},
  };
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.mp3", c.present + rest);
    TID3v2 tag;
    tag.SetTitle("New");
    tag.SetTrack(3);
    ASSERT_TRUE(tag.SaveTag(dir / "a.mp3")) << c.what;
    const std::string expected = Tag(3, Frame3("TIT2", Text("New")) + Frame3("TRCK", Text("3")));
    ExpectFile(dir / "a.mp3", expected, rest);
    ASSERT_TRUE(tag.LoadTag(dir / "a.mp3"));
    EXPECT_EQ(tag.Title, "New");
    EXPECT_EQ(tag.MajorVersion, 3);
    EXPECT_TRUE(tag.RemoveTag(dir / "a.mp3")) << c.what;
    ExpectFile(dir / "a.mp3", "", rest);
    EXPECT_FALSE(tag.RemoveTag(dir / "a.mp3")) << c.what;
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"a.mp3"}) << c.what;
  }
}

TEST(ID3v2Rewrite, FileThatIsOnlyATag) {
  TempDir dir;
  WriteFile(dir / "a.mp3", Tag(3, Frame3("TIT2", Text("Old"))));
  TID3v2 tag;
  tag.SetArtist("A");
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  EXPECT_EQ(ReadFile(dir / "a.mp3"), Tag(3, Frame3("TPE1", Text("A"))));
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
  // The seven frames first, then the others whole and in order; the empty PRIV frame is dropped.
  ExpectFile(dir / "a.mp3",
             Tag(3, Frame3("TIT2", Text("New")) + Frame3("TYER", Text("1990")) +
                        Frame3("COMM", Comm("", "new")) + picture + described + user),
             audio);
  // RemoveTag removes them all.
  ASSERT_TRUE(tag.RemoveTag(dir / "a.mp3"));
  ExpectFile(dir / "a.mp3", "", audio);
}

TEST(ID3v2Rewrite, CarriesTheOtherFramesOfA24TagIn23Layout) {
  TempDir dir;
  const std::string audio = Audio();
  const std::string pictureBody = "\0image/png\0\x03\0"s + std::string(300, '\x89');
  WriteFile(dir / "a.mp3",
            Tag(4, Frame(4, "TIT2", Text("Old")) + Frame(4, "TDRC", Text("2001")) +
                       Frame(4, "APIC", pictureBody, 0x60) +             // file/tag alter
                       Frame(4, "TXXX", "\0\0\0\x03\0k\0v"s, 0, 0x01) +  // format flag
                       Frame(4, "TSOP", Text("Sort")) + Frame(4, "COMM", Comm("d", "x", 3))) +
                audio);
  TID3v2 tag;
  ASSERT_TRUE(tag.LoadTag(dir / "a.mp3"));
  EXPECT_EQ(tag.Year, "2001");
  ASSERT_TRUE(tag.SaveTag(dir / "a.mp3"));
  // TDRC was the Year: replaced. Sizes become plain numbers (300 + 13 = 00 00 01 39), status
  // flags move up one bit (0x60 to 0xC0), a frame with format flags is dropped.
  ExpectFile(dir / "a.mp3",
             Tag(3, Frame3("TIT2", Text("Old")) + Frame3("TYER", Text("2001")) +
                        "APIC\0\0\x01\x39\xC0\0"s + pictureBody + Frame3("TSOP", Text("Sort")) +
                        Frame3("COMM", Comm("d", "x", 3))),
             audio);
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
  WriteFile(name, Header(3, 1000000) + Audio());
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
