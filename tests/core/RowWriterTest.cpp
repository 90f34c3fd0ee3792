/*
 * Tests the rules that turn track-list cells into tag values, and the writer that puts a row's
 * cells into a file's ID3v1 and ID3v2 tags. TrackNumberOf and TextToInt32 are checked against a
 * table of cells, and GenreCodeOf against exact genre names. The fixture builds rows in a
 * TTrackList whose TRowWriter writes them to files in a temporary folder. Each write is checked by
 * loading both tags back and by comparing the audio bytes with the tone the file started from.
 */
#include "core/RowWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <climits>

#include "BatchFixtures.h"
#include "core/TrackList.h"

using core::TTrackList;
using testing_support::AudioOf;
using testing_support::ReadFile;
using testing_support::ScriptedUserInterface;
using testing_support::TempDir;
using testing_support::ToneAudio;
using testing_support::WriteFile;

TEST(RowWriter, TrackRule) {
  struct Case {
    const char* cell;
    int track;
  };
  // Read together, the table gives the rule. The cell is parsed as a signed 32-bit number, in
  // decimal or in hex after 0x, x or $. A failed parse or a negative value gives 0; otherwise the
  // low byte is kept. For example, 300 − 256 = 44, 256 gives 0, $7FFFFFFF keeps its low byte 0xFF
  // = 255, and -$FFFFFFFF is −(−1) = 1.
  const Case cases[] = {
      {"7", 7},
      {" 7", 7},
      {"   7", 7},
      {"7 ", 0},   // nothing may follow the digits
      {"\t7", 0},  // only blanks are skipped
      {"+7", 7},
      {"-7", 0},
      {"- 7", 0},
      {"+-7", 0},
      {"07", 7},
      {"0", 0},
      {"0x1F", 31},
      {"0X1F", 31},
      {"x1F", 31},
      {"X1f", 31},
      {"$1F", 31},
      {"$1f", 31},
      {"$000000001F", 31},  // leading zeros take no bits
      {"$", 0},
      {"x", 0},
      {"0x", 0},
      {"$0x1F", 0},
      {"00x1F", 0},
      {"1F", 0},
      {"1e3", 0},
      {"300", 44},
      {"256", 0},
      {"255", 255},
      {"+300", 44},
      {"2147483647", 255},
      {"2147483648", 0},  // beyond the signed 32-bit range
      {"4294967297", 0},  // would give 1 if wrapped
      {"99999999999999999999999999", 0},
      {"-2147483648", 0},
      {"$7FFFFFFF", 255},
      {"$FFFFFFFF", 0},   // -1
      {"$80000000", 0},   // the lowest 32-bit value
      {"$100000000", 0},  // 33 bits
      {"$100000001", 0},
      {"-$FFFFFFFF", 1},  // minus -1
      {"-$1F", 0},
      {"", 0},
      {"   ", 0},
      {"seven", 0},
      {"7/12", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("cell \"") + c.cell + "\"");
    EXPECT_EQ(core::TrackNumberOf(c.cell), c.track);
  }
  // TextToInt32 itself accepts INT32_MIN in both hex and decimal, and a blank and a minus before
  // $. Only TrackNumberOf turns such negative values into 0.
  std::int32_t value = 0;
  ASSERT_TRUE(core::TextToInt32("$80000000", value));
  EXPECT_EQ(value, INT32_MIN);
  ASSERT_TRUE(core::TextToInt32("-2147483648", value));
  EXPECT_EQ(value, INT32_MIN);
  ASSERT_TRUE(core::TextToInt32(" -$1F", value));
  EXPECT_EQ(value, -31);
}

TEST(RowWriter, GenreNameToCodeIsExact) {
  EXPECT_EQ(core::GenreCodeOf("Blues"), 0);
  EXPECT_EQ(core::GenreCodeOf("Rock"), 17);
  EXPECT_EQ(core::GenreCodeOf("Synthpop"), 147);
  // Matching has no case folding and no trimming, so any name not matched exactly gives 255.
  for (const char* other : {"rock", "Rock ", " Rock", "", "Free text"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(core::GenreCodeOf(other), 255);
  }
}

class WriteRowTagsTest : public ::testing::Test {
 protected:
  // Grows the list with empty rows until it has at least row rows, then fills columns 1 to 7,
  // artist through comment, so cells[0] lands in column 1.
  void SetRow(int row, const std::array<std::string, 7>& cells) {
    while (list_.FoundCount() < row) list_.AddRow(core::TCellViews{});
    for (int c = 0; c < 7; ++c) list_.SetCell(c + 1, row, cells[static_cast<std::size_t>(c)]);
  }

  TempDir dir_;
  ScriptedUserInterface ui_;
  TTrackList list_;
  // Declared after list_ so that list_ is constructed first; Write reads the rows that SetRow put
  // into list_.
  core::TRowWriter writer_{list_};
};

TEST_F(WriteRowTagsTest, CutsForID3v1AndWritesWholeTextsIntoID3v2) {
  const std::string file = dir_ / "a.mp3";
  testing_support::WriteMp3(file, "Old artist", "Old title");
  // 28 characters, two blanks, then three more: the 30-character cut ends in blanks.
  const std::string title = std::string(28, 't') + "  xyz";
  const std::string artist(40, 'a');
  std::string album;  // 40 Cyrillic letters: no code-page byte for any of them
  for (int i = 0; i < 40; ++i) album += "\u0416";
  SetRow(3, {artist, title, album, "2001-05-03", "Rock ", " 7", "Comment "});
  writer_.Write(file, 3);

  // ID3v1 fields hold 30 characters. The title's cut is 28 't' plus two blanks, and the blanks are
  // dropped. Each Cyrillic letter of the album becomes '?', and 40 of them are cut to 30. The year
  // keeps its first four characters, and the trailing blank of the comment goes.
  TID3v1 v1;
  ASSERT_TRUE(v1.LoadTag(file));
  ASSERT_TRUE(v1.TagFound);
  EXPECT_EQ(v1.Artist, std::string(30, 'a'));
  EXPECT_EQ(v1.Title, std::string(28, 't'));
  EXPECT_EQ(v1.Album, std::string(30, '?'));
  EXPECT_EQ(v1.Year, "2001");
  EXPECT_EQ(v1.GenreCode, 255);  // "Rock " is not "Rock"
  EXPECT_EQ(v1.Track, 7);
  EXPECT_EQ(v1.Comment, "Comment");

  // The ID3v2 tag keeps each text whole, but "Rock " and "Comment " still lose their trailing
  // blank.
  TID3v2 v2;
  ASSERT_TRUE(v2.LoadTag(file));
  ASSERT_TRUE(v2.TagFound);
  EXPECT_EQ(v2.Artist, artist);
  EXPECT_EQ(v2.Title, title);
  EXPECT_EQ(v2.Album, album);
  EXPECT_EQ(v2.Year, "2001-05-03");
  EXPECT_EQ(v2.Genre, "Rock");
  EXPECT_EQ(v2.Track, 7);
  EXPECT_EQ(v2.Comment, "Comment");
  // Rewriting both tags leaves the audio bytes exactly as WriteMp3 wrote them.
  EXPECT_EQ(AudioOf(ReadFile(file)), ToneAudio());
}

// The ID3v1 trailer is written whole; an empty row differs in nothing from a file without an
// ID3v2 tag, so none is written.
TEST_F(WriteRowTagsTest, AnEmptyRowWritesAnEmptyID3v1TagAndNoID3v2Tag) {
  const std::string file = dir_ / "a.mp3";
  WriteFile(file, ToneAudio());
  // SetRow is never called here, so row 1 is read with every cell empty.
  writer_.Write(file, 1);
  TID3v1 v1;
  ASSERT_TRUE(v1.LoadTag(file));
  EXPECT_TRUE(v1.TagFound);
  EXPECT_EQ(v1.Title, "");
  EXPECT_EQ(v1.Track, 0);
  EXPECT_EQ(v1.GenreCode, 255);
  TID3v2 v2;
  ASSERT_TRUE(v2.LoadTag(file));
  EXPECT_FALSE(v2.TagFound);
  // The last 128 bytes are the ID3v1 trailer; everything before them equals the bare tone, so no
  // ID3v2 tag was put in front.
  EXPECT_EQ(ReadFile(file).substr(0, ReadFile(file).size() - 128), ToneAudio());
}

// A directory with an .mp3 name, a name that does not exist and an empty name are each skipped. No
// file is created, the folder stays as it is, and no message is shown.
TEST_F(WriteRowTagsTest, AFolderOrAMissingNameChangesNothing) {
  ASSERT_EQ(mkdir((dir_ / "folder.mp3").c_str(), 0755), 0);
  SetRow(1, {"A", "T", "", "", "", "", ""});
  writer_.Write(dir_ / "folder.mp3", 1);
  writer_.Write(dir_ / "missing.mp3", 1);
  writer_.Write("", 1);
  EXPECT_EQ(testing_support::EntriesUnder(dir_.path()), std::set<std::string>{"folder.mp3"});
  EXPECT_TRUE(ui_.messages.empty());
}
