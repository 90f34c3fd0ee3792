/*
 * Tests of TID3v1, the class that reads, writes and removes the 128-byte trailer at the end of an
 * MP3 file, along with its genre table. Each fixture test writes the tone's audio plus a chosen
 * tail into its own TempDir, runs LoadTag, SaveTag or RemoveTag, and compares the file's bytes
 * with a trailer built by Trailer. Fields, TagWith and FieldsOf turn a tag's setters and public
 * members into one comparable value, so a whole tag is checked in one expectation. Mount-based
 * tests skip themselves when the machine allows no bind or tmpfs mount, and the last two tests
 * check the results against mutagen.
 */
#include "tags/ID3v1.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "ScopedMount.h"
#include "Shell.h"
#include "TestFiles.h"
#include "platform/CodePage.h"
#include "platform/Text.h"

using namespace std::string_literals;
using testing_support::Hex;
using testing_support::ReadFile;
using testing_support::ScopedMount;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A trailer from raw field bytes, each padded with zeros to its width. `comment` covers bytes
// 97 to 126, so bytes 125 and 126 can be given through it.
std::string Trailer(std::string title, std::string artist, std::string album, std::string year,
                    std::string comment, std::uint8_t genre) {
  // resize both pads short fields with zeros and cuts long ones, so the result is always 3 + 30 +
  // 30 + 30 + 4 + 30 + 1 = 128 bytes, whatever the inputs.
  auto pad = [](std::string s, std::size_t width) {
    s.resize(width, '\0');
    return s;
  };
  // The comment takes all 30 bytes, so an ID3v1.1 trailer is built by ending the comment with a
  // zero and the track byte, as in c28 + "\0\x05".
  return "TAG" + pad(title, 30) + pad(artist, 30) + pad(album, 30) + pad(year, 4) +
         pad(comment, 30) + std::string(1, static_cast<char>(genre));
}

// What a TID3v1 holds, in one comparable value.
struct Fields {
  // LoadTag gives 1 for a plain trailer and 2 when bytes 125 and 126 are read as a track, as the
  // LoadTag cases below show. The defaults (revision 1, empty texts, track 0, genre 255) are what
  // a fresh or cleared tag holds.
  int revision = 1;
  std::string title, artist, album, year, comment;
  int track = 0;
  int genre = 255;
  // The defaulted comparison covers every member, so one EXPECT_EQ checks the revision, all five
  // texts, the track and the genre together.
  bool operator==(const Fields&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failed comparison prints the
// fields readably instead of as raw object bytes.
void PrintTo(const Fields& f, std::ostream* os) {
  *os << "{rev " << f.revision << ", " << testing::PrintToString(f.title) << ", "
      << testing::PrintToString(f.artist) << ", " << testing::PrintToString(f.album) << ", "
      << testing::PrintToString(f.year) << ", " << testing::PrintToString(f.comment) << ", track "
      << f.track << ", genre " << f.genre << "}";
}

// A tag whose setters were given `f` (its revision is not settable and is ignored).
TID3v1 TagWith(const Fields& f) {
  TID3v1 tag;
  tag.SetTitle(f.title);
  tag.SetArtist(f.artist);
  tag.SetAlbum(f.album);
  tag.SetYear(f.year);
  tag.SetComment(f.comment);
  // The casts keep only the low byte, so values from 0 to 255 pass through unchanged; track 0 asks
  // for an ID3v1.0 trailer.
  tag.SetTrack(static_cast<std::uint8_t>(f.track));
  tag.SetGenreCode(static_cast<std::uint8_t>(f.genre));
  return tag;
}

Fields FieldsOf(const TID3v1& tag) {
  // Reads the public members directly, including Revision, which no setter touches.
  return {tag.Revision, tag.Title,   tag.Artist, tag.Album,
          tag.Year,     tag.Comment, tag.Track,  tag.GenreCode};
}

// The state expected of a tag that found nothing or was cleared by a failed load.
const Fields Defaults{};

// Reads the fixture afresh on each call; the fixture keeps one copy per test in audio_.
std::string ToneAudio() { return ReadFile(TESSALINE_FIXTURES_DIR "/tone.mp3"); }

// Writes chunks into a new file in `folder` until the file system is full.
void FillUp(const std::string& folder) {
  // O_EXCL makes a second call on the same folder fail the ASSERT, so each file system is filled
  // once. The loop stops at the first write that returns 0 or -1, which on a full file system is
  // ENOSPC.
  int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  std::string chunk(4096, 'f');
  while (write(fd, chunk.data(), chunk.size()) > 0) {
  }
  close(fd);
  // A one-byte write into a new file confirms that no space is left at all.
  int probe = open((folder + "/probe").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(probe, 0);
  EXPECT_LT(write(probe, "x", 1), 1) << "the file system should be full";
  close(probe);
}

// Masks to the permission, setuid, setgid and sticky bits; if stat fails, the failure is recorded
// and the zeroed struct gives 0.
mode_t ModeOf(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(stat(name.c_str(), &st), 0);
  return st.st_mode & 07777;
}

class ID3v1Test : public testing::Test {
 protected:
  // Writes the tone's audio followed by `tail` and gives the file's name.
  std::string Mp3(const std::string& name, const std::string& tail = "") {
    // Overwrites any earlier file of the same name, so a loop can reuse "a.mp3" with fresh content
    // on every case.
    WriteFile(dir_ / name, audio_ + tail);
    return dir_ / name;
  }

  TempDir dir_;
  // Initialised after dir_ in declaration order, but it does not depend on it.
  const std::string audio_ = ToneAudio();
};

// ---------------------------------------------------------------------------------------------
// Genre table

TEST(GenreNamesTest, IndexedByCodeWithExactDistinctNames) {
  // 148 distinct names mean no two codes share a spelling; each check below pins an exact spelling
  // at a fixed code, so a reordering or a respelling of the table fails.
  std::set<std::string_view> distinct(GenreNames.begin(), GenreNames.end());
  EXPECT_EQ(distinct.size(), 148u);
  EXPECT_EQ(GenreNames[0], "Blues");
  EXPECT_EQ(GenreNames[17], "Rock");
  EXPECT_EQ(GenreNames[67], "Psychadelic");
  EXPECT_EQ(GenreNames[92], "Progessive Rock");
  EXPECT_EQ(GenreNames[93], "Psychedelic Rock");
  EXPECT_EQ(GenreNames[123], "A capella");
  EXPECT_EQ(GenreNames[147], "Synthpop");
  // A name looked up by exact comparison: other case, a trailing blank, or a near spelling match
  // nothing.
  for (std::string_view text : {"rock", "Rock ", "Psychedelic", ""})
    EXPECT_EQ(std::count(GenreNames.begin(), GenreNames.end(), text), 0) << text;
}

// ---------------------------------------------------------------------------------------------
// Setters

TEST(ID3v1Setters, TrimTrailingCodesUpTo32AndKeepTheWholeText) {
  // The inputs are an overlong text, trailing control codes and a zero, leading blanks, an inner
  // zero, a trailing no-break space, Cyrillic letters and blanks only. The setters must keep the
  // whole text, with no cut to 30, and drop only what TrimRight drops.
  for (const std::string& in : {std::string(40, 'x'), "Abc \t\r\n\x01"s + '\0', "  Abc"s, "A\0B  "s,
                                "\u00E9t\u00E9\u00A0 "s,  // a no-break space is no blank
                                "\u0416\u0416 "s, "   "s}) {
    TID3v1 tag;
    tag.SetTitle(in);
    tag.SetArtist(in);
    tag.SetAlbum(in);
    tag.SetComment(in);
    tag.SetYear(in);
    // The expected value comes from platform::TrimRight itself, so the setters are tied to that
    // function rather than to a list of hand-trimmed strings.
    const std::string kept = platform::TrimRight(in);
    for (const std::string* field : {&tag.Title, &tag.Artist, &tag.Album, &tag.Comment, &tag.Year})
      EXPECT_EQ(*field, kept) << testing::PrintToString(in);
  }
}

// What a save makes of UTF-8 fields: the code page's byte for each character it has, "?" for each
// other (an ill-formed sequence counts as one), the cut to the width after the conversion, the
// trailing blanks of the cut text dropped.
TEST_F(ID3v1Test, SaveTagConvertsToTheCodePageThenCutsThenTrims) {
  // Forty two-byte UTF-8 characters, 80 bytes in all, that become forty "?" in the code page; the
  // 30 "?" expected shows the cut counts converted bytes, not UTF-8 bytes.
  const std::string cyrillic40 = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "\u0416";
    return s;
  }();
  // Example: 28 't' + "  xyz" converts to 33 bytes, is cut to 28 't' and two blanks, and is
  // trimmed to 28 't'. Likewise, 27 'c' + " é x" is cut at 30 to 27 'c' + " é", while the 28-wide
  // comment keeps 27 'c' + " " and is trimmed to 27 'c'.
  struct Case {
    std::string text;
    std::string title, year, comment28;  // the bytes written into each width
  } cases[] = {
      {cyrillic40, std::string(30, '?'), "????", std::string(28, '?')},
      {"Caf\u00E9 \u20AC \u0178 \u2122", "Caf\xE9 \x80 \x9F \x99", "Caf\xE9",
       "Caf\xE9 \x80 \x9F \x99"},
      {"\U0001F600 \u65E5\xFF\xC3", "? ???", "? ??", "? ???"},
      {"\u0081\u009D", "\x81\x9D", "\x81\x9D", "\x81\x9D"},  // the code page's unassigned bytes
      {std::string(28, 't') + "  xyz", std::string(28, 't'), "tttt", std::string(28, 't')},
      {std::string(27, 'c') + " \u00E9 x", std::string(27, 'c') + " \xE9", "cccc",
       std::string(27, 'c')},
      {"19\u00E9\u00E9 ", "19\xE9\xE9", "19\xE9\xE9", "19\xE9\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::string file = Mp3("a.mp3");
    // The same text goes into title, year and comment, so one input is checked against the widths
    // 30, 4 and 30 (or 28).
    TID3v1 tag = TagWith({1, c.text, "", "", c.text, c.text, 0, 255});
    ASSERT_TRUE(tag.SaveTag(file));
    // Without a track, the comment is 30 wide like the title, so the expected comment bytes equal
    // c.title.
    EXPECT_EQ(ReadFile(file).substr(audio_.size()), Trailer(c.title, "", "", c.year, c.title, 255));
    tag.SetTrack(3);  // ID3v1.1: the comment has 28 characters
    ASSERT_TRUE(tag.SaveTag(file));
    std::string comment = c.comment28;
    // Pads the 28-wide comment with zeros before the zero marker and the track byte 3.
    comment.resize(28, '\0');
    EXPECT_EQ(ReadFile(file).substr(audio_.size()),
              Trailer(c.title, "", "", c.year, comment + '\0' + '\3', 255));
    TID3v1 back;
    ASSERT_TRUE(back.LoadTag(file));
    // The read-back is compared with the converted bytes turned back into UTF-8, so a "?" written
    // for a missing character reads back as "?".
    EXPECT_EQ(back.Title, platform::AnsiToUtf8(c.title));
  }
}

// ---------------------------------------------------------------------------------------------
// LoadTag

TEST_F(ID3v1Test, LoadTagReadsTextAndRevisionRules) {
  // Trailing blanks and zeros are dropped, while leading blanks, inner zeros and code-page bytes
  // are kept. Bytes 125 and 126 decide the revision case by case: zero then 5 gives revision 2 and
  // track 5; blank then 'x' gives revision 2 and track 120; zero then blank gives track 32; two
  // letters or two high bytes stay in a 30-byte comment under revision 1.
  const std::string c28(28, 'c');
  struct Case {
    const char* what;
    std::string trailer;
    Fields want;
  } cases[] = {
      {"zero padding",
       Trailer("Abc", "Artist", "Album", "1999", "Comment", 17),
       {1, "Abc", "Artist", "Album", "1999", "Comment", 0, 17}},
      {"blank padding, bytes 125 and 126 blanks",
       Trailer("Abc" + std::string(27, ' '), "Artist ", "Album  ", "99  ",
               "Comment" + std::string(23, ' '), 147),
       {1, "Abc", "Artist", "Album", "99", "Comment", 0, 147}},
      {"leading blanks, inner zero, code-page bytes",
       Trailer("  Abc", "A\0B"s, "\xe9\xff\x80\x81", "\t199", "c\0\0d"s, 200),
       {1, "  Abc", "A\0B"s, "\u00e9\u00ff\u20ac\u0081", "\t199", "c\0\0d"s, 0, 200}},
      {"empty fields", Trailer("", "", "", "", "", 0), {1, "", "", "", "", "", 0, 0}},
      {"all blanks", "TAG" + std::string(125, ' '), {1, "", "", "", "", "", 0, 32}},
      {"zero then track",
       Trailer("", "", "", "", c28 + "\0\x05"s, 255),
       {2, "", "", "", "", c28, 5, 255}},
      {"blank then letter",
       Trailer("", "", "", "", c28 + " x", 255),
       {2, "", "", "", "", c28, 'x', 255}},
      {"blank then zero",
       Trailer("", "", "", "", c28 + " \0"s, 255),
       {2, "", "", "", "", c28, 0, 255}},
      {"zero then blank",
       Trailer("", "", "", "", c28 + "\0 "s, 255),
       {2, "", "", "", "", c28, 32, 255}},
      {"two letters",
       Trailer("", "", "", "", std::string(30, 'c'), 255),
       {1, "", "", "", "", std::string(30, 'c'), 0, 255}},
      {"two high bytes",
       Trailer("", "", "", "", c28 + "\xff\xff", 255),
       {1, "", "", "", "", c28 + "\u00ff\u00ff", 0, 255}},
  };
  for (const Case& c : cases) {
    std::string file = Mp3("a.mp3", c.trailer);
    TID3v1 tag;
    ASSERT_TRUE(tag.LoadTag(file)) << c.what;
    EXPECT_TRUE(tag.TagFound) << c.what;
    EXPECT_EQ(FieldsOf(tag), c.want) << c.what;
    // LoadTag must leave the file's bytes unchanged.
    EXPECT_EQ(ReadFile(file), audio_ + c.trailer) << c.what;
  }
}

// Each case first loads a fully tagged file, so any field that a later load fails to clear shows
// up as differing from Defaults.
TEST_F(ID3v1Test, LoadTagWithoutTagOrTooShortClearsEverything) {
  struct Case {
    std::string content;
    bool result;
  } cases[] = {
      {audio_, true},
      {audio_ + "tag" + std::string(125, 'x'), true},  // the magic is case-sensitive
      {"", false},
      {"x", false},
      {"TAG" + std::string(124, 'x'), false},  // 127 bytes
  };
  const std::string full = Trailer("T", "A", "B", "1999", "C", 1);
  for (const Case& c : cases) {
    TID3v1 tag;
    WriteFile(dir_ / "tagged.mp3", full);
    ASSERT_TRUE(tag.LoadTag(dir_ / "tagged.mp3"));  // nothing of this file may survive
    WriteFile(dir_ / "a.mp3", c.content);
    // A file of 128 bytes or more without "TAG" at its end loads as true with no tag; a file
    // shorter than 128 bytes loads as false, and in both cases every field is cleared.
    EXPECT_EQ(tag.LoadTag(dir_ / "a.mp3"), c.result) << c.content.size();
    EXPECT_FALSE(tag.TagFound);
    EXPECT_EQ(FieldsOf(tag), Defaults);
  }
  // A file that is nothing but a tag.
  WriteFile(dir_ / "only.mp3", full);
  TID3v1 tag;
  // Zero bytes of audio before the trailer still count as a tagged file.
  ASSERT_TRUE(tag.LoadTag(dir_ / "only.mp3"));
  EXPECT_EQ(FieldsOf(tag), (Fields{1, "T", "A", "B", "1999", "C", 0, 1}));
}

// ---------------------------------------------------------------------------------------------
// SaveTag and RemoveTag

TEST_F(ID3v1Test, SaveTagWritesTheTrailerAndReadsBack) {
  const std::string c30 = "Comment of thirty characters!!";
  // Asserted so that the cut cases below really start from 30 characters.
  ASSERT_EQ(c30.size(), 30u);
  // Saved with no track, this comment leaves a blank at byte 125 and 'Z' at byte 126, so the case
  // expects LoadTag to read it back as revision 2, track 'Z' (90) and a 28-character comment.
  const std::string c29blank = std::string(27, 'c') + "d Z";  // 29th a blank, 30th a letter
  struct Case {
    const char* what;
    Fields set;          // given through the setters
    std::string wanted;  // the trailer on disk
    Fields read;         // what LoadTag gives back
  } cases[] = {
      {"plain",
       {1, "Title", "Artist", "Album", "2004", "Comment", 0, 17},
       Trailer("Title", "Artist", "Album", "2004", "Comment", 17),
       {1, "Title", "Artist", "Album", "2004", "Comment", 0, 17}},
      {"30-character comment and track 5",
       {1, "", "", "", "", c30, 5, 255},
       Trailer("", "", "", "", c30.substr(0, 28) + "\0\x05"s, 255),
       {2, "", "", "", "", "Comment of thirty characters", 5, 255}},
      {"28-character comment, no track",
       {1, "", "", "", "", c30.substr(0, 28), 0, 255},
       Trailer("", "", "", "", c30.substr(0, 28), 255),
       {1, "", "", "", "", c30.substr(0, 28), 0, 255}},
      {"comment whose 29th character is a blank",
       {1, "", "", "", "", c29blank, 0, 255},
       Trailer("", "", "", "", c29blank, 255),
       {2, "", "", "", "", c29blank.substr(0, 28), 'Z', 255}},
      {"genre 200, leading blanks, beyond ASCII",
       {1, "  \u00e9t\u00e9", "A\0B"s, "", "", "", 0, 200},
       Trailer("  \xe9t\xe9", "A\0B"s, "", "", "", 200),
       {1, "  \u00e9t\u00e9", "A\0B"s, "", "", "", 0, 200}},
      {"empty fields", Defaults, Trailer("", "", "", "", "", 255), Defaults},
  };
  for (const Case& c : cases) {
    std::string file = Mp3("a.mp3");
    TID3v1 tag = TagWith(c.set);
    ASSERT_TRUE(tag.SaveTag(file)) << c.what;
    EXPECT_EQ(ReadFile(file), audio_ + c.wanted) << c.what;
    TID3v1 back;
    ASSERT_TRUE(back.LoadTag(file)) << c.what;
    EXPECT_TRUE(back.TagFound);
    EXPECT_EQ(FieldsOf(back), c.read) << c.what;
  }
}

TEST_F(ID3v1Test, FieldsLongerThanTheirWidthAreCutWhenSaved) {
  std::string file = Mp3("a.mp3");
  TID3v1 tag;
  // Setting the members directly skips the setters' trimming, so SaveTag's own cut to 30 for the
  // title, 4 for the year and 30 for the comment (no track) is what is checked.
  tag.Title = std::string(40, 't');  // the fields are public: a caller may skip the setters
  tag.Year = "123456";
  tag.Comment = std::string(35, 'c');
  ASSERT_TRUE(tag.SaveTag(file));
  EXPECT_EQ(ReadFile(file),
            audio_ + Trailer(std::string(30, 't'), "", "", "1234", std::string(30, 'c'), 255));
}

TEST_F(ID3v1Test, SavesLeaveOneTrailerAndRemoveTagRestoresTheAudio) {
  std::string file = Mp3("a.mp3");
  TID3v1 tag;
  tag.SetTitle("First");
  ASSERT_TRUE(tag.SaveTag(file));
  // A second save onto a file that already has a trailer must replace it, not append another one.
  ASSERT_TRUE(tag.SaveTag(file));
  EXPECT_EQ(ReadFile(file), audio_ + Trailer("First", "", "", "", "", 255));
  tag.SetTitle("Second");
  tag.SetTrack(9);
  ASSERT_TRUE(tag.SaveTag(file));
  EXPECT_EQ(ReadFile(file),
            audio_ + Trailer("Second", "", "", "", std::string(29, '\0') + "\x09", 255));
  EXPECT_TRUE(tag.RemoveTag(file));
  EXPECT_EQ(ReadFile(file), audio_);
  // RemoveTag on a file without a trailer changes nothing and still succeeds.
  EXPECT_TRUE(tag.RemoveTag(file));  // no tag: nothing to do
  EXPECT_EQ(ReadFile(file), audio_);

  // A tail that only looks like a tag in other letter case is audio: kept, and the tag follows it.
  const std::string lookalike = "tag" + std::string(125, 'x');
  file = Mp3("b.mp3", lookalike);
  EXPECT_TRUE(tag.RemoveTag(file));
  EXPECT_EQ(ReadFile(file), audio_ + lookalike);
  ASSERT_TRUE(tag.SaveTag(file));
  EXPECT_EQ(ReadFile(file).substr(0, audio_.size() + 128), audio_ + lookalike);
  // The 128-byte look-alike stays as audio and the new trailer follows it: audio + 128 + 128
  // bytes.
  EXPECT_EQ(ReadFile(file).size(), audio_.size() + 256);

  // A file that is nothing but a tag becomes empty.
  WriteFile(dir_ / "only.mp3", Trailer("T", "", "", "", "", 1));
  // Cutting the only 128 bytes of the file leaves it empty.
  EXPECT_TRUE(tag.RemoveTag(dir_ / "only.mp3"));
  EXPECT_EQ(ReadFile(dir_ / "only.mp3"), "");
}

TEST_F(ID3v1Test, FilesShorterThanATrailerAreNeverChanged) {
  // Every content here is under 128 bytes; "TAG" followed by 124 zeros makes 127.
  for (const std::string& content : {""s, "x"s, "TAG" + std::string(124, '\0')}) {
    WriteFile(dir_ / "short.mp3", content);
    TID3v1 tag;
    tag.SetTitle("Title");
    EXPECT_FALSE(tag.SaveTag(dir_ / "short.mp3")) << content.size();
    EXPECT_FALSE(tag.RemoveTag(dir_ / "short.mp3"));
    EXPECT_EQ(ReadFile(dir_ / "short.mp3"), content);
  }
}

TEST_F(ID3v1Test, SaveThatChangesNothingWritesNothing) {
  const std::string trailer = Trailer("Same", "", "", "", "", 17);
  std::string file = Mp3("a.mp3", trailer);
  // An old modification time shows whether anything was written.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  // AT_FDCWD with flags 0 sets both the access and the modification times of the file by its full
  // name.
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
  TID3v1 tag;
  ASSERT_TRUE(tag.LoadTag(file));
  ASSERT_TRUE(tag.SaveTag(file));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(ReadFile(file), audio_ + trailer);

  // A change of one genre byte must be written, which moves the modification time.
  tag.SetGenreCode(18);  // one byte differs: written
  ASSERT_TRUE(tag.SaveTag(file));
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_NE(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(ReadFile(file), audio_ + Trailer("Same", "", "", "", "", 18));
}

TEST_F(ID3v1Test, OnlyWritesGrantWritePermission) {
  const std::string trailer = Trailer("T", "", "", "", "", 1);
  std::string plain = Mp3("plain.mp3");
  std::string tagged = Mp3("tagged.mp3", trailer);
  ASSERT_EQ(chmod(plain.c_str(), 0444), 0);
  ASSERT_EQ(chmod(tagged.c_str(), 0444), 0);
  TID3v1 tag;
  EXPECT_TRUE(tag.LoadTag(tagged));
  // Loading and a no-op RemoveTag leave the read-only mode alone.
  EXPECT_TRUE(tag.RemoveTag(plain));  // no tag: nothing changes
  EXPECT_EQ(ModeOf(tagged), 0444u);
  EXPECT_EQ(ModeOf(plain), 0444u);

  // Even a save that writes no bytes adds the owner's write bit: 0444 becomes 0644.
  EXPECT_TRUE(tag.SaveTag(tagged));  // the same tag: not written, but made writable
  EXPECT_EQ(ModeOf(tagged), 0644u);
  EXPECT_TRUE(tag.SaveTag(plain));
  EXPECT_EQ(ModeOf(plain), 0644u);
  ASSERT_EQ(chmod(plain.c_str(), 0440), 0);
  // Only the owner's write bit is added: 0440 becomes 0640, with the group still unable to write.
  EXPECT_TRUE(tag.RemoveTag(plain));
  EXPECT_EQ(ModeOf(plain), 0640u);
  EXPECT_EQ(ReadFile(plain), audio_);
}

TEST_F(ID3v1Test, AnythingButARegularFileFailsAtOnce) {
  ASSERT_EQ(mkfifo((dir_ / "fifo.mp3").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir_ / "folder.mp3").c_str(), 0755), 0);
  const std::string trailer = Trailer("T", "", "", "", "", 1);
  std::string real = Mp3("real.mp3", trailer);
  for (const std::string& name :
       {dir_ / "fifo.mp3", dir_ / "folder.mp3", dir_ / "missing.mp3", ""s, real + '\0' + "x"}) {
    TID3v1 tag;
    tag.SetTitle("Title");
    EXPECT_FALSE(tag.LoadTag(name)) << name;
    EXPECT_FALSE(tag.TagFound);
    // A failed LoadTag also clears the title set just before it.
    EXPECT_EQ(FieldsOf(tag), Defaults);
    tag.SetTitle("Title");
    EXPECT_FALSE(tag.SaveTag(name)) << name;
    EXPECT_FALSE(tag.RemoveTag(name)) << name;
  }
  EXPECT_EQ(ReadFile(real), audio_ + trailer);
}

TEST_F(ID3v1Test, NamesAreBytes) {
  // A control byte, bytes above 127 and shell metacharacters in the name; the round trip shows the
  // name is used as bytes.
  const std::string name = dir_ / "\x01\xff\xe9 *?\\\"'$.mp3";
  WriteFile(name, audio_);
  TID3v1 tag;
  tag.SetArtist("Artist");
  ASSERT_TRUE(tag.SaveTag(name));
  TID3v1 back;
  ASSERT_TRUE(back.LoadTag(name));
  EXPECT_EQ(back.Artist, "Artist");
  EXPECT_TRUE(back.RemoveTag(name));
  EXPECT_EQ(ReadFile(name), audio_);
}

// ---------------------------------------------------------------------------------------------
// Files that cannot be written

TEST_F(ID3v1Test, ReadOnlyFileSystemFailsWithoutChangingAByte) {
  ASSERT_EQ(mkdir((dir_ / "src").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ / "ro").c_str(), 0755), 0);
  const std::string trailer = Trailer("Title", "Artist", "", "", "", 17);
  WriteFile(dir_ / "src/tagged.mp3", audio_ + trailer);
  WriteFile(dir_ / "src/plain.mp3", audio_);
  ScopedMount mount;
  // A bind mount of src onto ro, then a read-only remount; when mounting is refused here, the test
  // skips.
  if (!mount.BindReadOnly(dir_ / "src", dir_ / "ro"))
    GTEST_SKIP() << "a read-only bind mount is not possible here: " << mount.error();
  const std::string tagged = dir_ / "ro/tagged.mp3";
  const std::string plain = dir_ / "ro/plain.mp3";
  // Confirms that writes are refused even for root, who ignores permission bits.
  ASSERT_LT(open(tagged.c_str(), O_WRONLY), 0) << "the mount should refuse writes";

  TID3v1 tag;
  ASSERT_TRUE(tag.LoadTag(tagged));
  // Calls that would change no byte succeed on the read-only mount; RemoveTag of a real tag,
  // SaveTag onto a plain file and a changed title must fail.
  EXPECT_TRUE(tag.SaveTag(tagged));   // already holds exactly this tag: nothing to write
  EXPECT_TRUE(tag.RemoveTag(plain));  // no tag: nothing to cut
  EXPECT_FALSE(tag.RemoveTag(tagged));
  EXPECT_FALSE(tag.SaveTag(plain));
  tag.SetTitle("Other");
  EXPECT_FALSE(tag.SaveTag(tagged));
  EXPECT_EQ(ReadFile(tagged), audio_ + trailer);
  EXPECT_EQ(ReadFile(plain), audio_);
}

TEST_F(ID3v1Test, FullDiskFailsCleanlyAndStillReplacesATag) {
  ASSERT_EQ(mkdir((dir_ / "fs").c_str(), 0755), 0);
  ScopedMount mount;
  if (!mount.Tmpfs(dir_ / "fs", 64 * 1024))
    GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << mount.error();
  // The untagged file ends 64 bytes short of a page, so an appended trailer would only half fit.
  std::string audio(2 * 4096 - 64, '\0');
  // The i * 7 pattern makes the audio bytes vary, so a shifted or truncated copy would not compare
  // equal.
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i * 7);
  const std::string old = Trailer("Old", "", "", "", "", 1);
  const std::string plain = dir_ / "fs/plain.mp3";
  const std::string tagged = dir_ / "fs/tagged.mp3";
  WriteFile(plain, audio);
  WriteFile(tagged, audio + old);
  FillUp(dir_ / "fs");

  TID3v1 tag;
  tag.SetTitle("New");
  // 8128 bytes of audio plus 128 would end at 8256, past the 8192 already held, and the full file
  // system cannot give another page; the file must stay exactly as it was, with no partial
  // trailer.
  EXPECT_FALSE(tag.SaveTag(plain));
  EXPECT_EQ(ReadFile(plain), audio);
  // The new trailer takes the old one's place, so a full disk does not stop it.
  EXPECT_TRUE(tag.SaveTag(tagged));
  EXPECT_EQ(ReadFile(tagged), audio + Trailer("New", "", "", "", "", 255));
  EXPECT_TRUE(tag.RemoveTag(tagged));
  EXPECT_EQ(ReadFile(tagged), audio);
}

// ---------------------------------------------------------------------------------------------
// An independent reader and writer: mutagen

// Runs the mutagen helper script with `args` and gives what it prints.
std::string Mutagen(const std::string& args) {
  // The arguments go to the shell as given, so callers quote them. A failing script is recorded as
  // a test failure and its output is still returned; a popen failure returns "".
  std::string command =
      std::string(TESSALINE_PYTHON) + " " TESSALINE_TAGS_TEST_DIR "/id3v1_mutagen.py " + args;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << out;
  return out;
}

// Puts single quotes around the text without escaping any inside it; callers pass only the
// fixture's file names and hex digits.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

TEST_F(ID3v1Test, MutagenReadsWhatSaveTagWrites) {
  struct Case {
    Fields set;
    // Texts are compared as hex so that code-page bytes match exactly. An empty track and genre
    // stand for track 0 and genre 255, which mutagen reports as empty.
    std::map<std::string, std::string> seen;  // mutagen's view; texts in hex
  } cases[] = {
      {{1, "Title \u00e9", "Artist", "Album", "2004", "Comment", 5, 17},
       {{"title", Hex("Title \xe9")},
        {"artist", Hex("Artist")},
        {"album", Hex("Album")},
        {"year", Hex("2004")},
        {"comment", Hex("Comment")},
        {"track", "5"},
        {"genre", "17"}}},
      {{1, std::string(30, 'T'), std::string(30, 'A'), std::string(30, 'B'), "1999",
        std::string(28, 'C'), 0, 255},
       {{"title", Hex(std::string(30, 'T'))},
        {"artist", Hex(std::string(30, 'A'))},
        {"album", Hex(std::string(30, 'B'))},
        {"year", Hex("1999")},
        {"comment", Hex(std::string(28, 'C'))},
        {"track", ""},
        {"genre", ""}}},
      {{1, "\u00c0\u00ff", "", "", "", std::string(30, 'c'), 200, 200},
       {{"title", Hex("\xc0\xff")},
        {"artist", ""},
        {"album", ""},
        {"year", ""},
        {"comment", Hex(std::string(28, 'c'))},
        {"track", "200"},
        {"genre", "200"}}},
  };
  for (const Case& c : cases) {
    std::string file = Mp3("a.mp3");
    TID3v1 tag = TagWith(c.set);
    ASSERT_TRUE(tag.SaveTag(file));
    std::string expected;
    for (const char* key : {"title", "artist", "album", "year", "comment", "track", "genre"})
      expected += std::string(key) + "=" + c.seen.at(key) + "\n";
    EXPECT_EQ(Mutagen("read " + Quoted(file)), expected);
  }
}

TEST_F(ID3v1Test, LoadTagReadsWhatMutagenWrites) {
  struct Case {
    // The texts are hex-encoded on the command line, so the script receives code-page bytes such
    // as 0xE9 exactly.
    Fields given;  // handed to mutagen, as code-page bytes
    Fields read;
  } cases[] = {
      {{1, "Title \xe9", "Artist", "Album", "2004", "Comment", 7, 17},
       {2, "Title \u00e9", "Artist", "Album", "2004", "Comment", 7, 17}},
      // mutagen cuts to the widths itself; without a track the comment reads from all 30 bytes.
      {{1, std::string(35, 'T'), "A", "B", "1999", std::string(35, 'C'), 0, 255},
       {1, std::string(30, 'T'), "A", "B", "1999", std::string(28, 'C'), 0, 255}},
      {{1, "", "", "", "", "", 0, 147}, {1, "", "", "", "", "", 0, 147}},
  };
  for (const Case& c : cases) {
    std::string file = Mp3("a.mp3");
    const Fields& g = c.given;
    Mutagen("write " + Quoted(file) + " " + Quoted(Hex(g.title)) + " " + Quoted(Hex(g.artist)) +
            " " + Quoted(Hex(g.album)) + " " + Quoted(Hex(g.year)) + " " + Quoted(Hex(g.comment)) +
            " " + std::to_string(g.track) + " " + std::to_string(g.genre));
    TID3v1 tag;
    ASSERT_TRUE(tag.LoadTag(file));
    EXPECT_TRUE(tag.TagFound);
    EXPECT_EQ(FieldsOf(tag), c.read);
    // Mutagen appended exactly one 128-byte trailer to the untagged audio.
    EXPECT_EQ(ReadFile(file).size(), audio_.size() + 128);
  }
}

}  // namespace
