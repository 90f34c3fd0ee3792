/*
 * Tests TScan, which walks a folder tree and adds one row to a TTrackList for each entry whose
 * name ends in .mp3, in either case and folders included. It fills each row's cells by merging the
 * file's ID3v1 and ID3v2 tags. MergeRules calls the static MergeTags with hand-built tags, so the
 * precedence between the two tags is checked without files. The other tests write files into a
 * temporary folder, set the path on a ScriptedUserInterface and call Search. They then read back
 * cells, backups, labels, messages, outcomes and grid change counts. Together they cover path
 * trimming, text encodings and code pages, failed and stopped walks, rescans and lists past 10 000
 * rows.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "ScriptedUserInterface.h"
#include "TagBytes.h"
#include "TestFiles.h"
#include "core/Scan.h"
#include "core/TrackList.h"
#include "platform/Text.h"

using core::TScan;
using core::TTrackList;
using testing_support::ID3v1Trailer;
using testing_support::ID3v23Tag;
using testing_support::ReadFile;
using testing_support::ScriptedUserInterface;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Hand-set ID3v1 values for one case. read says whether the file could be read; found becomes
// TagFound. genre is the ID3v1 genre code, held as int and cast when the tag is filled.
struct V1 {
  bool read, found;
  const char *artist, *title, *album, *year;
  int genre, track;
  const char* comment;
};
// Like V1, except that the ID3v2 genre is free text.
struct V2 {
  bool read, found;
  const char *artist, *title, *album, *year, *genre;
  int track;
  const char* comment;
};
// Cells 1 to 8: Artist, Title, Album, Year, Genre, Track, Comment, ID3.
using Cells = std::array<const char*, 8>;

struct MergeCase {
  const char* name;
  V1 v1;
  V2 v2;
  Cells expected;
};

// Both tags read but not found, carrying the empty values of each field: genre 255 and track 0.
constexpr V1 kNoV1{true, false, "", "", "", "", 255, 0, ""};
constexpr V2 kNoV2{true, false, "", "", "", "", "", 0, ""};
constexpr V1 kV1{true, true, "Abba", "Sos!", "Arrival", "1976", 17, 3, "c1"};

// The rules the cases show. If neither tag was read, nothing is filled, even when found is set. A
// non-empty ID3v2 text replaces the ID3v1 one, even a shorter one. ID3v1 genre codes with a name,
// such as 17 for Rock, fill the genre; 148 and 200 do not. An ID3v1 tag gives a track text even
// for 0, and an ID3v2 track of 0 keeps it. Column 8 names the tags found.
const MergeCase kMergeCases[] = {
    {"no tag", kNoV1, kNoV2, {"", "", "", "", "", "", "", ""}},
    {"unreadable file",
     {false, false, "", "", "", "", 255, 0, ""},
     {false, false, "", "", "", "", "", 0, ""},
     {"", "", "", "", "", "", "", ""}},
    {"tag flags ignored when the file could not be read",
     {false, true, "A", "T", "", "", 1, 1, ""},
     {false, true, "A", "T", "", "", "G", 1, ""},
     {"", "", "", "", "", "", "", ""}},
    {"ID3v1.0 only, genre 255",
     {true, true, "A", "T", "Al", "1999", 255, 0, "C"},
     kNoV2,
     {"A", "T", "Al", "1999", "", "0", "C", "V1"}},
    {"ID3v1 only, genre 148 has no name",
     {true, true, "A", "T", "", "", 148, 9, ""},
     kNoV2,
     {"A", "T", "", "", "", "9", "", "V1"}},
    {"ID3v1 only, genre 17",
     kV1,
     kNoV2,
     {"Abba", "Sos!", "Arrival", "1976", "Rock", "3", "c1", "V1"}},
    {"ID3v2 only",
     kNoV1,
     {true, true, "Art", "Tit", "Alb", "2001", "Free text", 4, "Com"},
     {"Art", "Tit", "Alb", "2001", "Free text", "4", "Com", "V2"}},
    {"ID3v2 only, track 0",
     kNoV1,
     {true, true, "Art", "", "", "", "", 0, ""},
     {"Art", "", "", "", "", "", "", "V2"}},
    {"ID3v2 tag without values",
     kNoV1,
     {true, true, "", "", "", "", "", 0, ""},
     {"", "", "", "", "", "", "", "V2"}},
    {"ID3v2 texts win",
     kV1,
     {true, true, "Abba Group", "Sos! (Live)", "Arrival 2", "1976-05", "Jazz", 4, "comment 2"},
     {"Abba Group", "Sos! (Live)", "Arrival 2", "1976-05", "Jazz", "4", "comment 2", "V1V2"}},
    {"shorter ID3v2 texts win too",
     kV1,
     {true, true, "ABBA", "S", "Arriva", "2000", "Pop", 1, "c2"},
     {"ABBA", "S", "Arriva", "2000", "Pop", "1", "c2", "V1V2"}},
    {"ID3v1 fills what ID3v2 lacks",
     kV1,
     {true, true, "", "Sos", "", "", "", 0, ""},
     {"Abba", "Sos", "Arrival", "1976", "Rock", "3", "c1", "V1V2"}},
    {"the ID3v2 text beats the ID3v1 copy that lost its letters",
     {true, true, "??????", "??? ??", "", "", 255, 0, ""},
     {true, true, "\xd0\x97\xd0\xb2\xd0\xb5\xd0\xb7\xd0\xb4\xd0\xb0",
      "\xe6\x9d\xb1\xe4\xba\xac \xe3\x81\xae\xe5\xa4\x9c", "", "", "", 0, ""},
     {"\xd0\x97\xd0\xb2\xd0\xb5\xd0\xb7\xd0\xb4\xd0\xb0",
      "\xe6\x9d\xb1\xe4\xba\xac \xe3\x81\xae\xe5\xa4\x9c", "", "", "", "0", "", "V1V2"}},
    {"an ID3v2 tag not found gives nothing",
     kV1,
     {true, false, "X", "X", "X", "X", "X", 9, "X"},
     {"Abba", "Sos!", "Arrival", "1976", "Rock", "3", "c1", "V1"}},
    {"ID3v1 genre 255 takes the ID3v2 genre",
     {true, true, "", "", "", "", 255, 0, ""},
     {true, true, "", "", "", "", "Synthwave", 0, ""},
     {"", "", "", "", "Synthwave", "0", "", "V1V2"}},
    {"no genre in either tag",
     {true, true, "", "", "", "", 200, 5, ""},
     {true, true, "", "", "", "", "", 0, ""},
     {"", "", "", "", "", "5", "", "V1V2"}},
    {"ID3v2 track replaces ID3v1 track 0",
     {true, true, "", "", "", "", 255, 0, ""},
     {true, true, "", "", "", "", "", 12, ""},
     {"", "", "", "", "", "12", "", "V1V2"}},
};

}  // namespace

TEST(Scan, MergeRules) {
  for (const MergeCase& c : kMergeCases) {
    SCOPED_TRACE(c.name);
    TID3v1 v1;
    v1.TagFound = c.v1.found;
    v1.Artist = c.v1.artist;
    v1.Title = c.v1.title;
    v1.Album = c.v1.album;
    v1.Year = c.v1.year;
    // These casts wrap into uint8_t; every genre and track in the table lies in 0 to 255.
    v1.GenreCode = static_cast<std::uint8_t>(c.v1.genre);
    v1.Track = static_cast<std::uint8_t>(c.v1.track);
    v1.Comment = c.v1.comment;
    TID3v2 v2;
    v2.TagFound = c.v2.found;
    v2.Artist = c.v2.artist;
    v2.Title = c.v2.title;
    v2.Album = c.v2.album;
    v2.Year = c.v2.year;
    v2.Genre = c.v2.genre;
    v2.Track = static_cast<std::uint8_t>(c.v2.track);
    v2.Comment = c.v2.comment;

    // Number, path and file name are preset so that the checks below can show MergeTags leaves
    // them untouched.
    std::array<std::string, core::ColCount> row;
    row[core::colNumber] = "1";
    row[core::colPath] = "/p/";
    row[core::colFilename] = "f.mp3";
    TScan::MergeTags(row, c.v1.read, v1, c.v2.read, v2);
    // Columns 1 to 8 match the Cells entries in order, artist through ID3.
    for (int col = 1; col <= 8; ++col) EXPECT_EQ(row[col], c.expected[col - 1]) << "column " << col;
    EXPECT_EQ(row[core::colPath], "/p/");
    EXPECT_EQ(row[core::colFilename], "f.mp3");
  }
}

TEST(Scan, FoundTextAndPathTrim) {
  // The count is written as a plain number, with no separators even past 10 000.
  EXPECT_EQ(TScan::FoundText(1), "1 mp3 files");
  EXPECT_EQ(TScan::FoundText(10001), "10001 mp3 files");

  EXPECT_EQ(platform::Trim("  /music  "), "/music");
  // Trim strips bytes 0 to 32 from both ends only, so the inner blank of "/a b" stays. The
  // explicit length 11 keeps the leading NUL inside the string.
  EXPECT_EQ(platform::Trim(std::string("\0\t /a b\x1f \n", 11)), "/a b");
  EXPECT_EQ(platform::Trim(" \t "), "");
  EXPECT_EQ(platform::Trim("\xa0x\xa0"), "\xa0x\xa0");  // only codes 0 to 32 go
}

namespace {

// A tagless fixture tone, as row 2 of the next test confirms. Its folder comes from the
// TESSALINE_FIXTURES_DIR macro.
std::string Tone() { return ReadFile(std::string(TESSALINE_FIXTURES_DIR) + "/tone.mp3"); }

// Search takes its folder from the interface's path field, so the path is put there as a user
// would type it.
void Scan(TScan& scan, ScriptedUserInterface& ui, const std::string& path) {
  ui.path = path;
  scan.Search();
}

}  // namespace

TEST(Scan, SearchLoadsEveryEntryFromTheFiles) {
  TempDir dir;
  const std::string tone = Tone();
  ASSERT_EQ(mkdir((dir / "b").c_str(), 0755), 0);
  // A folder named x.mp3 still gets a row, with empty cells, as row 5 below shows.
  ASSERT_EQ(mkdir((dir / "b/x.mp3").c_str(), 0755), 0);
  // Both tags: the ID3v2 title, shorter than the ID3v1 one, its genre and its track; the ID3v1
  // album where the ID3v2 tag has none.
  WriteFile(dir / "a1.mp3",
            ID3v23Tag({{"TIT2", "Society"}, {"TPE1", "Ann"}, {"TRCK", "7/12"}, {"TCON", "Jazz"}}) +
                tone + ID3v1Trailer("Society (Remix)", "Ann", "Live", "", "", 2, 17));
  WriteFile(dir / "a2.mp3", tone);   // no tag
  // Three bytes cannot hold either tag, yet the file still gets a row with empty cells; the
  // upper-case extension is matched too.
  WriteFile(dir / "a3.MP3", "ID3");  // too short for either codec
  WriteFile(dir / "b/c.mp3", tone + ID3v1Trailer("T", "A", "", "", "", 0, 255));
  // Not listed: only .mp3 names are taken.
  WriteFile(dir / "b/notes.txt", "not listed");
  const std::string before = ReadFile(dir / "a1.mp3");

  ScriptedUserInterface ui;
  TTrackList list;
  TScan scan(list, ui);
  Scan(scan, ui, "  " + dir.path() + "  ");

  EXPECT_EQ(ui.path, dir.path());  // blanks removed from the field
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(list.FoundCount(), 5);
  EXPECT_EQ(ui.labels[core::TLabel::FoundCount], "5 mp3 files");
  EXPECT_GE(ui.grid_changes, 1);
  const std::string root = dir.path() + "/";
  // For a1, the ID3v2 title "Society" wins over the longer ID3v1 one, TRCK "7/12" gives track 7,
  // and the ID3v1 album "Live" fills the gap. c.mp3 has only ID3v1, so its track 0 shows as "0"
  // and its genre 255 as empty.
  const std::vector<std::array<std::string, core::ColCount>> expected = {
      {"1", "Ann", "Society", "Live", "", "Jazz", "7", "", "V1V2", root, "a1.mp3"},
      {"2", "", "", "", "", "", "", "", "", root, "a2.mp3"},
      {"3", "", "", "", "", "", "", "", "", root, "a3.MP3"},
      {"4", "A", "T", "", "", "", "0", "", "V1", root + "b/", "c.mp3"},
      {"5", "", "", "", "", "", "", "", "", root + "b/", "x.mp3"},
  };
  for (int r = 1; r <= 5; ++r) {
    for (int c = 0; c < core::ColCount; ++c) {
      EXPECT_EQ(list.Cell(c, r), expected[r - 1][c]) << "row " << r << " column " << c;
      // Column 0, the row number, is not compared with a backup; every other cell's backup equals
      // what the scan loaded.
      if (c > 0) {
        EXPECT_EQ(list.RowBackup(c, r), expected[r - 1][c]) << "backup " << r << "," << c;
      }
    }
  }
  // Row 6 was never filled, so reading just past the found rows gives an empty cell.
  EXPECT_EQ(list.Cell(core::colFilename, 6), "");
  EXPECT_EQ(ReadFile(dir / "a1.mp3"), before);  // a scan only reads

  // A second scan over a smaller tree drops every row first; the backup keeps older slots, as
  // the scan loaded them.
  list.SetCell(core::colArtist, 5, "typed in");
  // Set so that the second scan can be seen clearing the current-row label.
  ui.labels[core::TLabel::RowNumber] = "3";
  Scan(scan, ui, dir.path() + "/b");
  EXPECT_EQ(list.FoundCount(), 2);
  EXPECT_EQ(list.Cell(core::colFilename, 1), "c.mp3");
  EXPECT_EQ(list.Cell(core::colFilename, 2), "x.mp3");
  EXPECT_EQ(list.Cell(core::colNumber, 3), "");
  EXPECT_EQ(list.Cell(core::colFilename, 3), "");
  EXPECT_EQ(list.Cell(core::colArtist, 5), "");
  // Row 3's cells were cleared, yet its backup slot still holds the first scan's a3.MP3. Text
  // typed into a cell never reached its backup, and the rescan cleared the cell itself.
  EXPECT_EQ(list.RowBackup(core::colFilename, 3), "a3.MP3");
  EXPECT_EQ(list.RowBackup(core::colFilename, 5), "x.mp3");
  EXPECT_EQ(list.RowBackup(core::colArtist, 5), "");
  EXPECT_EQ(ui.labels[core::TLabel::RowNumber], "");
  EXPECT_EQ(ui.labels[core::TLabel::FoundCount], "2 mp3 files");
}

TEST(Scan, TagTextOfAnyScriptReachesTheCellsAsUtf8) {
  // Japanese, Cyrillic, Greek and an emoji in UTF-16 frames, with the ID3v1 copy a tagger leaves
  // when its code page lacks them; Windows-1252 and Latin-1 bytes in the tags that hold them.
  const std::string tokyo = "\xe6\x9d\xb1\xe4\xba\xac\xe3\x81\xae\xe5\xa4\x9c";  // 東京の夜
  const std::string star = "\xd0\x97\xd0\xb2\xd0\xb5\xd0\xb7\xd0\xb4\xd0\xb0";   // Звезда
  const std::string omega = "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xf0\x9f\x8e\xb5";  // Ωμέγα 🎵
  const std::string cafe = "Caf\xc3\xa9";
  TempDir dir;
  const std::string tone = Tone();
  // Row 1 has UTF-16 frames next to an ID3v1 copy made of '?' and Latin-1 bytes, and the ID3v2
  // texts win. Track "0" comes from the ID3v1 tag, and genre 255 leaves the genre empty.
  WriteFile(dir / "1.mp3",
            ID3v23Tag({{"TIT2", tokyo}, {"TPE1", star}, {"TALB", cafe}, {"COMM", omega}},
                      testing_support::FrameText::Utf16) +
                tone + ID3v1Trailer("????", "??????", "Caf\xe9", "", "? ?", 0, 255));
  // ID3v1 only: its single bytes are read as Windows-1252 and stored as multi-byte UTF-8 in the
  // cells.
  WriteFile(dir / "2.mp3", tone + ID3v1Trailer("\x80 Caf\xe9", "Bj\xf6rk", "", "", "", 0, 255));
  // ID3v2 only, with a Latin-1 frame: the title becomes UTF-8, and with no ID3v1 tag and no track
  // frame the track cell stays empty.
  WriteFile(dir / "3.mp3", ID3v23Tag({{"TIT2", "Caf\xe9"}}) + tone);

  ScriptedUserInterface ui;
  TTrackList list;
  TScan scan(list, ui);
  Scan(scan, ui, dir.path());
  ASSERT_EQ(list.FoundCount(), 3);
  // Eight cells per row, artist through ID3, compared from colArtist to colID3.
  const std::array<std::string, 8> expected[] = {
      {star, tokyo, cafe, "", "", "0", omega, "V1V2"},
      {"Bj\xc3\xb6rk", "\xe2\x82\xac " + cafe, "", "", "", "0", "", "V1"},
      {"", cafe, "", "", "", "", "", "V2"},
  };
  for (int r = 1; r <= 3; ++r)
    for (int c = core::colArtist; c <= core::colID3; ++c)
      EXPECT_EQ(list.Cell(c, r), expected[r - 1][c - 1]) << "row " << r << " column " << c;
}

TEST(Scan, TheListsCodePageReadsTheTagsAndGuidesTheMasks) {
  TempDir dir;
  // Windows-1251 in both tags.
  WriteFile(dir / "1.mp3", ID3v23Tag({{"TIT2", "\xCA\xE8\xED\xEE"}}) + Tone() +
                               ID3v1Trailer("", "\xCA\xE8\xED\xEE", "", "", "", 0, 255));
  // The same title and artist bytes are decoded under three code pages, each giving its own text
  // in both tags.
  struct Case {
    const char* page;
    const char* text;
  } cases[] = {
      {"1252", "\u00CA\u00E8\u00ED\u00EE"}, {"1251", "Кино"}, {"932", "\uFF8A\u7ADF\uFFFD"}};
  for (const Case& c : cases) {
    ScriptedUserInterface ui;
    TTrackList list;
    // Find is dereferenced unchecked, so each page number in the table must be one TCodePage
    // knows.
    const platform::TCodePage page = *platform::TCodePage::Find(c.page);
    list.SetCodePage(page);
    TScan scan(list, ui);
    Scan(scan, ui, dir.path());
    ASSERT_EQ(list.FoundCount(), 1) << c.page;
    EXPECT_EQ(list.Cell(core::colTitle, 1), c.text);
    EXPECT_EQ(list.Cell(core::colArtist, 1), c.text);
    // The file search is given the lead-byte set of the list's code page.
    EXPECT_EQ(scan.FileSearch().LeadByteTest(), page.LeadBytes());
  }
}

TEST(Scan, EmptyPathChangesNothing) {
  TempDir dir;
  WriteFile(dir / "a.mp3", Tone());
  ScriptedUserInterface ui;
  TTrackList list;
  TScan scan(list, ui);
  // A first scan fills one row and the count label, and then an artist label and a restore bar are
  // set. This lets the blank paths be shown to leave all of them as they were.
  Scan(scan, ui, dir.path());
  ui.labels[core::TLabel::Artist] = "current artist";
  ui.progress[core::TProgressBar::Restore] = 50;

  // Each path trims to nothing. Search then writes the empty path back, shows one OK message with
  // no icon, moves focus to the folder chooser, and leaves the list, labels and bars alone.
  for (const char* blank : {"", " \t ", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(blank));
    // Cleared each round so that each path is checked for exactly one message and one focus
    // change.
    ui.messages.clear();
    ui.focus.clear();
    Scan(scan, ui, blank);
    EXPECT_EQ(ui.path, "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "You must enter a pathname !");
    EXPECT_EQ(ui.messages[0].caption, "ERROR - Tessaline v.1.0.");
    EXPECT_EQ(ui.messages[0].buttons, core::TButtons::OK);
    EXPECT_EQ(ui.messages[0].icon, core::TIcon::None);
    EXPECT_EQ(ui.focus, std::vector<core::TFocusTarget>{core::TFocusTarget::FolderChooser});
    EXPECT_EQ(list.FoundCount(), 1);
    EXPECT_EQ(list.Cell(core::colFilename, 1), "a.mp3");
    EXPECT_EQ(ui.labels[core::TLabel::Artist], "current artist");
    EXPECT_EQ(ui.labels[core::TLabel::FoundCount], "1 mp3 files");
    EXPECT_EQ(ui.progress[core::TProgressBar::Restore], 50);
  }
}

TEST(Scan, FailedWalkKeepsTheRowsFoundSoFar) {
  TempDir dir;
  ScriptedUserInterface ui;
  TTrackList list;
  TScan scan(list, ui);

  // A missing root gives the error message naming that folder, no rows and no count text.
  Scan(scan, ui, dir / "missing");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Error during the search operation !\nNo such folder: " + (dir / "missing"));
  EXPECT_EQ(ui.messages[0].caption, "ERROR");
  EXPECT_EQ(ui.messages[0].buttons, core::TButtons::OK);
  EXPECT_EQ(list.FoundCount(), 0);
  EXPECT_EQ(ui.labels[core::TLabel::FoundCount], "");

  // The root lists, then its subfolder vanishes before the walk reaches it.
  WriteFile(dir / "a.mp3", "x");
  WriteFile(dir / "b.mp3", "x");
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  // Replaces the found-file hook with one that still adds the row through FileFound but also
  // deletes sub. The walk therefore fails only when it reaches sub, after the two root files.
  scan.FileSearch().SetOnFileFound([&](TFileInformations found) {
    scan.FileFound(found);
    std::filesystem::remove_all(dir / "sub");
  });
  ui.messages.clear();
  const int changes = ui.grid_changes;
  Scan(scan, ui, dir.path());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Error during the search operation !\nNo such folder: " + (dir / "sub"));
  EXPECT_EQ(list.FoundCount(), 2);
  EXPECT_EQ(list.Cell(core::colFilename, 2), "b.mp3");
  EXPECT_EQ(ui.labels[core::TLabel::FoundCount], "2 mp3 files");
  // The grid changes even though the walk failed.
  EXPECT_GT(ui.grid_changes, changes);  // the rows are shown behind the message
}

TEST(Scan, ARescanReadsTheFolderNowAtThePath) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "x").c_str(), 0755), 0);
  WriteFile(dir / "x/a.mp3", Tone() + ID3v1Trailer("Old", "", "", "", "", 0, 255));
  ScriptedUserInterface ui;
  TTrackList list;
  TScan scan(list, ui);
  Scan(scan, ui, dir / "x");
  EXPECT_EQ(list.Cell(core::colTitle, 1), "Old");

  // The folder is moved away and another takes its name between two scans.
  ASSERT_EQ(rename((dir / "x").c_str(), (dir / "y").c_str()), 0);
  ASSERT_EQ(mkdir((dir / "x").c_str(), 0755), 0);
  WriteFile(dir / "x/a.mp3", Tone() + ID3v1Trailer("New", "", "", "", "", 0, 255));
  Scan(scan, ui, dir / "x");
  ASSERT_EQ(list.FoundCount(), 1);
  EXPECT_EQ(list.Cell(core::colTitle, 1), "New");
}

TEST(Scan, TreeWithoutMp3FilesLeavesTheCountEmpty) {
  TempDir dir;
  WriteFile(dir / "a.txt", "x");
  ScriptedUserInterface ui;
  TTrackList list;
  TScan scan(list, ui);
  Scan(scan, ui, dir.path());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(list.FoundCount(), 0);
  // With no rows, the count label stays empty instead of showing a zero count.
  EXPECT_EQ(ui.labels[core::TLabel::FoundCount], "");
  EXPECT_EQ(list.Cell(core::colNumber, 1), "");
}

TEST(Scan, EveryEntryGetsARowPastTenThousand) {
  // 10 001 files in a/, 1 999 more in b/.
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "b").c_str(), 0755), 0);
  char name[32];
  // Files are numbered across both folders, 00001 to 10001 in a and 10002 to 12000 in b, so each
  // row number matches its file's name.
  for (int i = 1; i <= 12000; ++i) {
    std::snprintf(name, sizeof name, "%s/%05d.mp3", i <= 10001 ? "a" : "b", i);
    WriteFile(dir / name, "");
  }
  ScriptedUserInterface ui;
  TTrackList list;
  TScan scan(list, ui);
  // One scan object runs twice, over a alone and then over both folders, so the second pass
  // refills an already filled list to a larger size.
  for (const int files : {10001, 12000}) {
    SCOPED_TRACE(files);
    Scan(scan, ui, files == 10001 ? dir / "a" : dir.path());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(list.FoundCount(), files);
    EXPECT_EQ(ui.labels[core::TLabel::FoundCount], std::to_string(files) + " mp3 files");
    // Checks rows on both sides of 10 000 and the last row; each path cell is the folder with a
    // trailing slash.
    for (const int r : {1, 10000, 10001, files}) {
      std::snprintf(name, sizeof name, "%05d.mp3", r);
      EXPECT_EQ(list.Cell(core::colNumber, r), std::to_string(r));
      EXPECT_EQ(list.Cell(core::colFilename, r), name);
      EXPECT_EQ(list.Cell(core::colPath, r), dir / (r <= 10001 ? "a/" : "b/"));
      EXPECT_EQ(list.RowBackup(core::colFilename, r), name);
    }
    EXPECT_EQ(list.Cell(core::colFilename, files + 1), "");
  }
}

TEST(Scan, AStopEndsTheWalkWithTheRowsFound) {
  TempDir dir;
  for (const char* folder : {"a", "b"}) ASSERT_EQ(mkdir((dir / folder).c_str(), 0755), 0);
  for (int i = 1; i <= 5; ++i) {
    WriteFile(dir / ("a/" + std::to_string(i) + ".mp3"), "");
    WriteFile(dir / ("b/" + std::to_string(i) + ".mp3"), "");
  }
  ScriptedUserInterface ui;
  core::TTrackList list;
  core::TScan scan(list, ui);
  ui.path = dir.path();
  // By the expectations below, a stop_at of 3 makes the scripted interface ask for a stop, and the
  // walk ends with three rows. It also leaves one grid update, a stopped outcome and no message.
  ui.stop_at = 3;
  scan.Search();
  EXPECT_EQ(list.FoundCount(), 3);
  EXPECT_EQ(ui.labels[core::TLabel::FoundCount], "3 mp3 files");
  EXPECT_EQ(ui.grid_changes, 1);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ui.outcomes, std::vector<std::string>{"Search stopped: 3 mp3 files found"});
  // A stop asked before the walk: not even the first folder is listed.
  ui.stop_at = -1;
  scan.Search();
  EXPECT_EQ(list.FoundCount(), 0);
  // With stop cleared, the next Search runs to the end and finds the five files in each folder.
  ui.stop = false;
  scan.Search();
  EXPECT_EQ(list.FoundCount(), 10);
  EXPECT_EQ(ui.outcomes.back(), "Search: 10 mp3 files found");
}
