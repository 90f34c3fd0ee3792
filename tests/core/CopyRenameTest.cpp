/*
 * Checks the copy and rename feature in two layers: pure naming rules (PortableNamePart,
 * PortableName, FoldedName and the TCopyRename name forms), then whole runs over a real folder
 * tree. The fixture writes thirteen MP3 files into a path folder and two subfolders, scans them
 * into a TTrackList, and sets each row's Artist and Title cells in the list only. Each run goes
 * through a RecordingUserInterface that supplies queued answers and records questions, messages,
 * outcomes and progress steps. Results are compared with the tree snapshot taken in SetUp, and
 * ExpectIntact checks that audio survived and nothing landed outside the path folder.
 */
#include "core/CopyRename.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "BatchFixtures.h"
#include "core/PortableName.h"
#include "core/Scan.h"

using core::TAnswer;
using core::TCopyRename;
using core::TTrackList;
using testing_support::AudioOf;
using testing_support::EntriesUnder;
using testing_support::LeftoversUnder;
using testing_support::ReadFile;
using testing_support::RecordingUserInterface;
using testing_support::TempDir;
using testing_support::ToneAudio;
using testing_support::WriteMp3;

using Names = std::set<std::string>;

// A part loses reserved and control characters and its trailing dots and blanks, while multi-byte
// UTF-8 passes through. A whole name then has a device-name guard and a byte cap applied, and the
// extension is kept intact.
TEST(CopyRenameNames, ThePortableNameRule) {
  const std::string kTokyo = "\xe6\x9d\xb1\xe4\xba\xac";  // three bytes a character
  const std::string kNote = "\xf0\x9f\x8e\xb5";           // four bytes
  struct Case {
    std::string part, expected;
  };
  // Tab and the bytes 0x01, 0x1f and 0x7f each become '_' while the space stays. Dots and blanks
  // are stripped from the end repeatedly but leading blanks are kept, so a part of only dots and
  // blanks ends empty.
  const Case parts[] = {
      {"a\\b/c:d*e?f\"g<h>i|j;k", "a_b_c_d_e_f_g_h_i_j_k"},
      {"tab\there\x01\x1f\x7f end", "tab_here___ end"},
      {"  Intro.. . ", "  Intro"},
      {"...", ""},
      {". .", ""},
      {"Jo\xc3\xb3ga " + kTokyo + kNote, "Jo\xc3\xb3ga " + kTokyo + kNote},
      {"", ""},
  };
  for (const Case& c : parts) EXPECT_EQ(core::PortableNamePart(c.part), c.expected) << c.part;

  // 251 bytes plus ".mp3" makes 255 bytes, the longest name the cases below keep whole; one more
  // byte, as in x251 + "y", is cut off.
  const std::string x251(251, 'x');
  // The device guard ignores case and matches only when the text before the first dot is exactly a
  // reserved name, so "COM0", "CONSOLE" and "nul - x" pass. The '_' goes before that dot:
  // "com1.live" becomes "com1_.live.mp3".
  const Case names[] = {
      {"CON", "CON_.mp3"},
      {"con", "con_.mp3"},
      {"Lpt9", "Lpt9_.mp3"},
      {"com1.live", "com1_.live.mp3"},
      {"COM0", "COM0.mp3"},
      {"CONSOLE", "CONSOLE.mp3"},
      {"nul - x", "nul - x.mp3"},
      {x251, x251 + ".mp3"},
      {x251 + "y", x251 + ".mp3"},
      // Cut at a character boundary: 248 + 3 bytes fit, the next character would not.
      {std::string(248, 'x') + kTokyo + kTokyo,
       std::string(248, 'x') + kTokyo.substr(0, 3) + ".mp3"},
      {std::string(250, 'x') + kNote, std::string(250, 'x') + ".mp3"},
  };
  for (const Case& c : names) {
    const std::string name = core::PortableName(c.part, ".mp3");
    EXPECT_EQ(name, c.expected) << c.part;
    // Every result, cut or not, must fit MaxNameBytes.
    EXPECT_LE(name.size(), core::MaxNameBytes);
  }
  // A folder's name has no extension to keep; a cut leaves no trailing dot or blank.
  EXPECT_EQ(core::PortableName("aux", ""), "aux_");
  // 254 x's plus " y" is 256 bytes; cutting to 255 leaves 254 x's and a blank, and the blank is
  // then dropped.
  EXPECT_EQ(core::PortableName(std::string(254, 'x') + " y", ""), std::string(254, 'x'));
  // Only ASCII letters fold; the two non-ASCII bytes come back unchanged.
  EXPECT_EQ(core::FoldedName("ABC \xc3\x89.MP3"), "abc \xc3\x89.mp3");
}

// Each case gives the three forms built from one row: "Artist - Title.mp3", "Title.mp3" and the
// "/Artist/" folder. An empty title makes TitleName fall back to UntitledFile_<row>, but
// ArtistTitleName does so only when both parts end empty.
TEST(CopyRenameNames, NameForms) {
  struct Case {
    std::string artist, title;
    // Used only to number the untitled fallback names.
    std::int32_t row;
    std::string artistTitle, title_, folder;
  };
  const std::string kE = "Beyonc\xc3\xa9";
  const std::string kTokyo = "\xe6\x9d\xb1\xe4\xba\xac";
  // "CON - nul" is not a device name as a whole, so only the separate title and folder forms get
  // '_'. With 300 a's the artist alone fills the cap, so the title is cut away from the file name,
  // while the folder keeps 255 a's.
  const Case cases[] = {
      {"A/B", "Part: One", 1, "A_B - Part_ One.mp3", "Part_ One.mp3", "/A_B/"},
      {"", "Intro", 1, " - Intro.mp3", "Intro.mp3", "/NoArtistNameFolder/"},
      {"Solo", "", 3, "Solo - .mp3", "UntitledFile_3.mp3", "/Solo/"},
      {"", "", 7, "UntitledFile_7.mp3", "UntitledFile_7.mp3", "/NoArtistNameFolder/"},
      {"", "", 10000, "UntitledFile_10000.mp3", "UntitledFile_10000.mp3", "/NoArtistNameFolder/"},
      // Made only of dots, or empty after the rule: the row's untitled name.
      {"...", "...", 4, "UntitledFile_4.mp3", "UntitledFile_4.mp3", "/NoArtistNameFolder/"},
      {"..", "Who Made Who?", 5, " - Who Made Who_.mp3", "Who Made Who_.mp3",
       "/NoArtistNameFolder/"},
      {".", "\"Quoted\" <x>", 6, " - _Quoted_ _x_.mp3", "_Quoted_ _x_.mp3", "/NoArtistNameFolder/"},
      {"../x", "J\xc3\xb3ga: Live", 2, ".._x - J\xc3\xb3ga_ Live.mp3", "J\xc3\xb3ga_ Live.mp3",
       "/.._x/"},
      {"CON", "nul", 8, "CON - nul.mp3", "nul_.mp3", "/CON_/"},
      {"AC/DC.", "T. ", 9, "AC_DC - T.mp3", "T.mp3", "/AC_DC/"},
      {kE, kTokyo + "/\xf0\x9f\x8e\xb5", 1, kE + " - " + kTokyo + "_\xf0\x9f\x8e\xb5.mp3",
       kTokyo + "_\xf0\x9f\x8e\xb5.mp3", "/" + kE + "/"},
      {std::string(300, 'a'), "t", 1, std::string(251, 'a') + ".mp3", "t.mp3",
       "/" + std::string(255, 'a') + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.artist + " / " + c.title);
    EXPECT_EQ(TCopyRename::ArtistTitleName(c.artist, c.title, c.row), c.artistTitle);
    EXPECT_EQ(TCopyRename::TitleName(c.artist, c.title, c.row), c.title_);
    EXPECT_EQ(TCopyRename::ArtistFolder(c.artist), c.folder);
  }
  // Numbers are zero-padded to five digits; 10000 already has five and is kept whole.
  EXPECT_EQ(TCopyRename::NumberName(1), "00001.mp3");
  EXPECT_EQ(TCopyRename::NumberName(1234), "01234.mp3");
  EXPECT_EQ(TCopyRename::NumberName(10000), "10000.mp3");
}

namespace {

// Thirteen files: row 1 in the path folder itself, rows 2 to 7 in "a", rows 8 to 13 in "b".
struct Row {
  const char* artist;
  const char* title;
};
// Entry 0 is empty so that kRows[r] lines up with row r. Rows 5 and 6, and rows 8 and 9, repeat so
// their new names clash, and the later rows carry path separators, "..", reserved characters and a
// control byte.
const Row kRows[] = {
    {},
    {"Top", "Level"},
    {"A/B", "Part: One"},
    {"", "Intro"},
    {".", "Dot"},
    {"Same", "Song"},
    {"Same", "Song"},
    {"", ""},
    {"Solo", ""},
    {"Solo", ""},
    {"..", "DotDot"},
    {"Beyonc\xc3\xa9", "\xe6\x9d\xb1\xe4\xba\xac"},
    {"../../escape", "a\\b|c\"d*e"},
    {"-rf", "ctl\x01x?"},
};
// Must equal the number of kRows entries after the unused first one.
constexpr int kCount = 13;
const std::string kE = "\xc3\xa9";                      // UTF-8 e-acute
const std::string kTokyo = "\xe6\x9d\xb1\xe4\xba\xac";  // UTF-8 "Tokyo" in kanji

// Row 1 lies in the path folder, rows 2 to 7 in "a" and rows 8 to 13 in "b": row 6 gives
// "a/r06.mp3". Sixteen bytes hold "r", the two-digit numbers used here and ".mp3".
std::string FileOf(int row) {
  char name[16];
  std::snprintf(name, sizeof name, "r%02d.mp3", row);
  return std::string(row == 1 ? "" : row <= 7 ? "a/" : "b/") + name;
}

class CopyRenameTest : public ::testing::Test {
 protected:
  // The scan must list the files in FileOf order, because every later expectation names files by
  // row number. The cells are set after the scan, so the files keep their "old" tags until a run
  // writes them.
  void SetUp() override {
    ASSERT_EQ(mkdir(Root().c_str(), 0755), 0);
    ASSERT_EQ(mkdir((Root() + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((Root() + "/b").c_str(), 0755), 0);
    // Every file is written with the same tone, which is what ExpectIntact compares later.
    for (int r = 1; r <= kCount; ++r) WriteMp3(Root() + "/" + FileOf(r), "old", "old");
    ui_.path = Root();
    scan_.Search();
    ASSERT_EQ(list_.FoundCount(), kCount);
    for (int r = 1; r <= kCount; ++r) {
      ASSERT_EQ(list_.FileOfRow(r), Root() + "/" + FileOf(r));
      list_.SetCell(core::colArtist, r, kRows[r].artist);
      list_.SetCell(core::colTitle, r, kRows[r].title);
    }
    // Taken before any run, so Tree() describes a run's result as added and removed entries.
    original_ = EntriesUnder(Root());
    // Row 2's bytes, used to check that copying from a file never rewrites it.
    original_bytes_ = ReadFile(Root() + "/" + FileOf(2));
  }

  // Everything a run makes must stay under this "music" folder; ExpectIntact checks that nothing
  // appears beside it.
  std::string Root() const { return dir_ / "music"; }
  // The original entries with `added` and without `removed`.
  Names Tree(const Names& added, const Names& removed = {}) const {
    // Removals are applied before additions, so a name present in both lists stays in the result.
    Names tree = original_;
    for (const std::string& e : removed) tree.erase(e);
    tree.insert(added.begin(), added.end());
    return tree;
  }
  // Every file under the path folder still holds the tone, with nothing left over; nothing
  // appeared beside the path folder.
  void ExpectIntact() const {
    for (const std::string& e : EntriesUnder(Root())) {
      const std::string name = Root() + "/" + e;
      if (std::filesystem::is_regular_file(name)) {
        EXPECT_EQ(AudioOf(ReadFile(name)), ToneAudio()) << e;
      }
    }
    EXPECT_EQ(LeftoversUnder(Root()), std::vector<std::string>{});
    EXPECT_EQ(EntriesUnder(dir_.path()).count("music"), 1u);
    for (const std::string& e : EntriesUnder(dir_.path())) EXPECT_TRUE(e.starts_with("music")) << e;
  }
  // The expected progress steps: the 0 a run starts with, then one ProgressValue for each listed
  // row that did work.
  std::vector<int> BarFor(std::initializer_list<int> rows) const {
    std::vector<int> steps{0};
    for (int r : rows) steps.push_back(core::ProgressValue(r, kCount));
    return steps;
  }

  TempDir dir_;
  RecordingUserInterface ui_;
  TTrackList list_;
  // Members are built in declaration order, so list_ and ui_ exist before scan_ and run_ take
  // references to them.
  core::TScan scan_{list_, ui_};
  TCopyRename run_{list_, ui_};
  Names original_;
  std::string original_bytes_;
};

}  // namespace

TEST_F(CopyRenameTest, RunAsksOnlyForWhatItMayDo) {
  struct Case {
    int copy, rename;
    TAnswer answer;
    std::vector<std::string> captions;
    bool renamed;
  };
  // Nothing is asked unless a method is chosen (here 1 to 4 for copy, 1 or 2 for rename). When
  // both are chosen, as in {4, 2}, only the copy question comes. An answer of No leaves the tree
  // unchanged.
  const Case cases[] = {
      {-1, -1, TAnswer::Yes, {}, false},
      {-1, 1, TAnswer::Yes, {}, false},  // the copy list still shows "Copy Method"
      {0, 0, TAnswer::Yes, {}, false},
      {0, -1, TAnswer::Yes, {}, false},
      {0, 1, TAnswer::No, {"Rename files as <Artist-Title.mp3>"}, false},
      {4, 2, TAnswer::No, {"Copy files as <File#.mp3>"}, false},
      {0, 2, TAnswer::Yes, {"Rename files as <File#.mp3>"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "copy " << c.copy << ", rename " << c.rename);
    ui_.messages.clear();
    ui_.steps.clear();
    // Preset to 50 so that a leading 0 proves every Run resets the bar, even when it asks nothing.
    ui_.progress[core::TProgressBar::CopyRename] = 50;
    ui_.answers = {c.answer};
    run_.Run(c.copy, c.rename, Root());
    EXPECT_EQ(ui_.Captions(), c.captions);
    EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename).front(), 0);
    if (c.renamed) {
      // Row 12 lies in "b", so its number name appears there.
      EXPECT_TRUE(std::filesystem::exists(Root() + "/b/00012.mp3"));
    } else {
      EXPECT_EQ(EntriesUnder(Root()), original_);
      EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename), std::vector<int>{0});
    }
  }
}

// Each method asks exactly one Yes/No question without an icon. Answering No each time must leave
// the tree as it was.
TEST_F(CopyRenameTest, QuestionsOfEachMethod) {
  struct Case {
    int copy, rename;
    const char* caption;
    const char* text;
  };
  const Case cases[] = {
      {1, 0, "Copy files as <Artist-Title.mp3>", "Start copy files as <Artist-Title.mp3>"},
      {2, 0, "Copy files as <Artist Folder/Artist-Title.mp3>",
       "Start copy files as <Artist Folder/Artist-Title.mp3>"},
      {3, 0, "Copy files as <Artist Folder/Title.mp3>",
       "Start copy files as <Artist Folder/Title.mp3>"},
      {4, 0, "Copy files as <File#.mp3>", "Start copy files as <File#.mp3>"},
      {0, 1, "Rename files as <Artist-Title.mp3>", "Start rename files as <Artist-Title.mp3>"},
      {0, 2, "Rename files as <File#.mp3>", "Start rename files as <File#.mp3>"},
  };
  for (const Case& c : cases) {
    ui_.messages.clear();
    ui_.answers = {TAnswer::No};
    run_.Run(c.copy, c.rename, Root());
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].caption, c.caption);
    EXPECT_EQ(ui_.messages[0].text, c.text);
    EXPECT_EQ(ui_.messages[0].buttons, core::TButtons::YesNo);
    EXPECT_EQ(ui_.messages[0].icon, core::TIcon::None);
  }
  EXPECT_EQ(EntriesUnder(Root()), original_);
}

TEST_F(CopyRenameTest, CopyIntoThePathFolderByArtistAndTitle) {
  run_.Run(core::cmArtistTitle, core::rmArtistTitle, Root());
  // Row 1 already lies in the path folder; rows 6 and 9 clash with rows 5 and 8 and are not
  // copied, and the message names them.
  EXPECT_EQ(EntriesUnder(Root()), Tree({"A_B - Part_ One.mp3", " - Intro.mp3", " - Dot.mp3",
                                        "Same - Song.mp3", "UntitledFile_7.mp3", "Solo - .mp3",
                                        " - DotDot.mp3", "Beyonc" + kE + " - " + kTokyo + ".mp3",
                                        ".._.._escape - a_b_c_d_e.mp3", "-rf - ctl_x_.mp3"}));
  // Rows 1, 6 and 9 copy nothing, so they add no step to the bar.
  EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename), BarFor({2, 3, 4, 5, 7, 8, 10, 11, 12, 13}));
  // The first message is the question and the second is the error report.
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[0].caption, "Copy files as <Artist-Title.mp3>");
  EXPECT_EQ(ui_.messages[1].text,
            "Copy: 2 files were not copied:\n" + Root() + "/" + FileOf(6) + ": not copied to " +
                Root() + "/Same - Song.mp3: clash with row 5\n" + Root() + "/" + FileOf(9) +
                ": not copied to " + Root() + "/Solo - .mp3: clash with row 8");
  EXPECT_EQ(ui_.messages[1].icon, core::TIcon::Error);

  // Each copy carries its row's cells; the listed files are untouched.
  TID3v1 v1;
  TID3v2 v2;
  // The copy holds tags written from the cells, in both the ID3v1 and the ID3v2 tag.
  ASSERT_TRUE(v1.LoadTag(Root() + "/A_B - Part_ One.mp3"));
  ASSERT_TRUE(v2.LoadTag(Root() + "/A_B - Part_ One.mp3"));
  EXPECT_EQ(v1.Artist, "A/B");
  EXPECT_EQ(v2.Title, "Part: One");
  EXPECT_EQ(ReadFile(Root() + "/" + FileOf(2)), original_bytes_);
  ExpectIntact();

  // The same method again: every new name is taken, nothing is copied and every row but the
  // first (which lies in the path folder) is named.
  const Names first = EntriesUnder(Root());
  ui_.steps.clear();
  ui_.messages.clear();
  // Every target now exists, so each row but the first is reported as a clash with an existing
  // file and the bar stays at 0.
  run_.Run(core::cmArtistTitle, core::rmArtistTitle, Root());
  EXPECT_EQ(EntriesUnder(Root()), first);
  EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename), std::vector<int>{0});
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_TRUE(ui_.messages[1].text.starts_with("Copy: 12 files were not copied:\n" + Root() + "/" +
                                               FileOf(2) + ": not copied to " + Root() +
                                               "/A_B - Part_ One.mp3: clash with an existing file"))
      << ui_.messages[1].text;
  ExpectIntact();
}

TEST_F(CopyRenameTest, CopyIntoThePathFolderByNumber) {
  run_.Run(core::cmFileNumber, core::rmNoneChosen, Root() + "/");
  // With the path written with its "/", the Path cell of row 1 differs from the folder text,
  // but its copy would be the file itself: the row is passed over all the same.
  Names added;
  // Row r becomes NumberName(r) in the path folder, so the numbers keep their row gaps; row 1 is
  // passed over.
  for (int r = 2; r <= kCount; ++r) added.insert(TCopyRename::NumberName(r));
  EXPECT_EQ(EntriesUnder(Root()), Tree(added));
  EXPECT_TRUE(added.count("00012.mp3"));
  TID3v2 v2;
  ASSERT_TRUE(v2.LoadTag(Root() + "/00012.mp3"));
  // Only the file name is rewritten: the tag keeps the cell's reserved characters verbatim.
  EXPECT_EQ(v2.Title, "a\\b|c\"d*e");
  ExpectIntact();
}

TEST_F(CopyRenameTest, AStoppedCopyKeepsTheCopiesMadeWhole) {
  // The UI asks to stop at the fourth file. Row 1 counts among the four but is skipped, so only
  // rows 2 to 4 are copied.
  ui_.stop_at = 4;
  run_.Run(core::cmFileNumber, core::rmNoneChosen, Root());
  EXPECT_EQ(EntriesUnder(Root()), Tree({"00002.mp3", "00003.mp3", "00004.mp3"}));
  ExpectIntact();
  EXPECT_EQ(ui_.outcomes.back(), "Stopped after 4 of 13 files. Copy: 3 files copied");
  // With the stop flags cleared, a later rename is not held back by the stopped copy and handles
  // all 13 rows.
  ui_.stop = false;
  ui_.stop_at = -1;
  run_.RenameFiles(core::rmFileNumber);
  EXPECT_EQ(ui_.outcomes.back(), "Rename: 13 files renamed");
}

TEST_F(CopyRenameTest, CopyIntoArtistFolders) {
  run_.Run(core::cmArtistFolderArtistTitle, core::rmNoneChosen, Root());
  const std::string beyonce = "Beyonc" + kE;
  EXPECT_EQ(
      EntriesUnder(Root()),
      Tree({"Top", "Top/Top - Level.mp3", "A_B", "A_B/A_B - Part_ One.mp3", "NoArtistNameFolder",
            "NoArtistNameFolder/ - Intro.mp3", "NoArtistNameFolder/ - Dot.mp3",
            "NoArtistNameFolder/UntitledFile_7.mp3", "NoArtistNameFolder/ - DotDot.mp3", "Same",
            "Same/Same - Song.mp3", "Solo", "Solo/Solo - .mp3", beyonce,
            beyonce + "/" + beyonce + " - " + kTokyo + ".mp3", ".._.._escape",
            ".._.._escape/.._.._escape - a_b_c_d_e.mp3", "-rf", "-rf/-rf - ctl_x_.mp3"}));
  // Here the destination is an artist subfolder, so row 1 is copied too and takes a step.
  EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename),
            BarFor({1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 13}));
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_TRUE(ui_.messages[1].text.starts_with("Copy: 2 files were not copied:"));
  ExpectIntact();
}

TEST_F(CopyRenameTest, CopyIntoArtistFoldersByTitle) {
  // Rows 8 and 9 both have empty titles and get distinct UntitledFile names, so they do not clash.
  // Rows 5 and 6 still share "Same/Song.mp3", and only one copy appears.
  run_.Run(core::cmArtistFolderTitle, core::rmNoneChosen, Root());
  const std::string beyonce = "Beyonc" + kE;
  EXPECT_EQ(EntriesUnder(Root()), Tree({"Top",
                                        "Top/Level.mp3",
                                        "A_B",
                                        "A_B/Part_ One.mp3",
                                        "NoArtistNameFolder",
                                        "NoArtistNameFolder/Intro.mp3",
                                        "NoArtistNameFolder/Dot.mp3",
                                        "NoArtistNameFolder/UntitledFile_7.mp3",
                                        "NoArtistNameFolder/DotDot.mp3",
                                        "Same",
                                        "Same/Song.mp3",
                                        "Solo",
                                        "Solo/UntitledFile_8.mp3",
                                        "Solo/UntitledFile_9.mp3",
                                        beyonce,
                                        beyonce + "/" + kTokyo + ".mp3",
                                        ".._.._escape",
                                        ".._.._escape/a_b_c_d_e.mp3",
                                        "-rf",
                                        "-rf/ctl_x_.mp3"}));
  ExpectIntact();
}

TEST_F(CopyRenameTest, AnEmptyPathCopiesNothing) {
  // Each copy method, with an empty path, only resets the bar.
  for (int method = core::cmArtistTitle; method <= core::cmFileNumber; ++method) {
    SCOPED_TRACE(method);
    ui_.steps.clear();
    run_.Run(method, core::rmNoneChosen, "");
    EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename), std::vector<int>{0});
  }
  EXPECT_EQ(EntriesUnder(Root()), original_);
  // A missing path folder is passed over too.
  run_.Run(core::cmArtistFolderTitle, core::rmNoneChosen, Root() + "/nowhere");
  run_.Run(core::cmArtistTitle, core::rmNoneChosen, Root() + "/nowhere");
  EXPECT_EQ(EntriesUnder(Root()), original_);
}

TEST_F(CopyRenameTest, AFolderAFileHoldsIsReportedAndTheRestGoesOn) {
  list_.SetCell(core::colArtist, 5, "r01.mp3");  // a file in the path folder holds that name
  // Row 5's folder would be the existing file "r01.mp3", so its copy fails. Row 6 then keeps
  // "Same/Song.mp3" with no clash.
  run_.Run(core::cmArtistFolderTitle, core::rmNoneChosen, Root());
  // Row 5 alone is not copied; row 6 takes the name it would have clashed with.
  const std::string beyonce = "Beyonc" + kE;
  EXPECT_EQ(EntriesUnder(Root()), Tree({"Top",
                                        "Top/Level.mp3",
                                        "A_B",
                                        "A_B/Part_ One.mp3",
                                        "NoArtistNameFolder",
                                        "NoArtistNameFolder/Intro.mp3",
                                        "NoArtistNameFolder/Dot.mp3",
                                        "NoArtistNameFolder/UntitledFile_7.mp3",
                                        "NoArtistNameFolder/DotDot.mp3",
                                        "Same",
                                        "Same/Song.mp3",
                                        "Solo",
                                        "Solo/UntitledFile_8.mp3",
                                        "Solo/UntitledFile_9.mp3",
                                        beyonce,
                                        beyonce + "/" + kTokyo + ".mp3",
                                        ".._.._escape",
                                        ".._.._escape/a_b_c_d_e.mp3",
                                        "-rf",
                                        "-rf/ctl_x_.mp3"}));
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[1].text, "Copy: 1 file was not copied:\n" + Root() + "/" + FileOf(5) +
                                      ": not copied to " + Root() +
                                      "/r01.mp3/Song.mp3: clash with an existing file");
  ExpectIntact();
}

TEST_F(CopyRenameTest, RenameInPlaceByArtistAndTitle) {
  // One Yes for the single rename question.
  ui_.answers = {TAnswer::Yes};
  run_.Run(core::cmCopyingDisabled, core::rmArtistTitle, Root());
  Names renamed;
  for (int r = 1; r <= kCount; ++r) renamed.insert(FileOf(r));
  // Row 6 and row 9 clash with rows 5 and 8 and keep their old names: no file is lost, and the
  // message names both.
  renamed.erase(FileOf(6));
  renamed.erase(FileOf(9));
  EXPECT_EQ(EntriesUnder(Root()),
            Tree({"Top - Level.mp3", "a/A_B - Part_ One.mp3", "a/ - Intro.mp3", "a/ - Dot.mp3",
                  "a/Same - Song.mp3", "a/UntitledFile_7.mp3", "b/Solo - .mp3", "b/ - DotDot.mp3",
                  "b/Beyonc" + kE + " - " + kTokyo + ".mp3", "b/.._.._escape - a_b_c_d_e.mp3",
                  "b/-rf - ctl_x_.mp3"},
                 renamed));
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[1].text,
            "Rename: 2 files were not renamed:\n" + Root() + "/" + FileOf(6) + ": not renamed to " +
                Root() + "/a/Same - Song.mp3: clash with row 5\n" + Root() + "/" + FileOf(9) +
                ": not renamed to " + Root() + "/b/Solo - .mp3: clash with row 8");
  // Every row advances the bar, including the clashing rows 6 and 9, whose cells are still
  // written.
  std::vector<int> expected{0};
  for (int r = 1; r <= kCount; ++r) expected.push_back(core::ProgressValue(r, kCount));
  EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename), expected);
  // The cells were written before the rename, also into the file that kept its name.
  TID3v2 v2;
  ASSERT_TRUE(v2.LoadTag(Root() + "/a/r06.mp3"));
  EXPECT_EQ(v2.Title, "Song");
  ASSERT_TRUE(v2.LoadTag(Root() + "/b/Beyonc" + kE + " - " + kTokyo + ".mp3"));
  EXPECT_EQ(v2.Title, kTokyo);
  // The grid still lists the old names: a second run finds no file and does nothing.
  const Names after = EntriesUnder(Root());
  // Only rows 6 and 9 still have files at the names the grid lists, so only they take number
  // names.
  run_.Run(core::cmCopyingDisabled, core::rmFileNumber, Root());
  Names kept = after;
  EXPECT_TRUE(kept.count("a/r06.mp3"));
  kept.erase("a/r06.mp3");
  kept.erase("b/r09.mp3");
  kept.insert({"a/00006.mp3", "b/00009.mp3"});
  EXPECT_EQ(EntriesUnder(Root()), kept);
  ExpectIntact();
}

TEST_F(CopyRenameTest, RenameInPlaceByNumber) {
  // Row 3's file is removed before the run, so it has nothing to rename.
  ASSERT_EQ(unlink((Root() + "/" + FileOf(3)).c_str()), 0);
  run_.Run(core::cmCopyingDisabled, core::rmFileNumber, Root());
  // Row 1 sits in the path folder itself, so its number name has no subfolder.
  Names renamed{"00001.mp3"};
  for (int r = 2; r <= kCount; ++r)
    if (r != 3) renamed.insert((r <= 7 ? "a/" : "b/") + TCopyRename::NumberName(r));
  Names old;
  for (int r = 1; r <= kCount; ++r) old.insert(FileOf(r));
  // Every old name is removed and every renamed one added; the missing row 3 has neither.
  EXPECT_EQ(EntriesUnder(Root()), Tree(renamed, old));
  EXPECT_TRUE(renamed.count("b/00012.mp3"));
  // A missing file leaves a gap in the numbers and in the bar.
  EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename),
            BarFor({1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  ExpectIntact();
}

TEST_F(CopyRenameTest, ACopyNeverReplacesWhatItDidNotMake) {
  // Row 2's new name held by an unrelated file, row 3's by a folder, row 4's by the same name in
  // another case; row 5's Filename cell edited to reach into a subfolder, whose file's own name
  // an unrelated file in the path folder holds: the copy goes straight to its new name.
  testing_support::WriteFile(Root() + "/A_B - Part_ One.mp3", "unrelated");
  ASSERT_EQ(mkdir((Root() + "/ - Intro.mp3").c_str(), 0755), 0);
  list_.SetCell(core::colArtist, 4, "Same");
  list_.SetCell(core::colTitle, 4, "SONG");
  ASSERT_EQ(mkdir((Root() + "/a/sub").c_str(), 0755), 0);
  ASSERT_EQ(rename((Root() + "/a/r05.mp3").c_str(), (Root() + "/a/sub/r05.mp3").c_str()), 0);
  list_.SetCell(core::colFilename, 5, "sub/r05.mp3");
  // The root now holds an unrelated "r05.mp3" that matches only the base name of row 5's file.
  testing_support::WriteFile(Root() + "/r05.mp3", "unrelated");
  const Names before = EntriesUnder(Root());

  // Planning gives one TPlanRow per row and writes nothing, so its states can be checked before
  // the run.
  const std::vector<core::TPlanRow> plan = core::PlanCopy(list_, core::cmArtistTitle, Root());
  ASSERT_EQ(plan.size(), static_cast<std::size_t>(kCount));
  std::vector<std::string> states;
  for (const core::TPlanRow& p : plan) states.push_back(core::StateText(p));
  // Row 4's "Same - SONG.mp3" differs from rows 5 and 6's "Same - Song.mp3" only in case, so both
  // of those clash with row 4. Row 9 clashes with row 8, and rows 2 and 3 hit the file and folder
  // made above.
  EXPECT_EQ(states, (std::vector<std::string>{
                        "skip: it lies in the destination folder", "clash with an existing file",
                        "clash with an existing file", "will copy", "clash with row 4",
                        "clash with row 4", "will copy", "will copy", "clash with row 8",
                        "will copy", "will copy", "will copy", "will copy"}));
  EXPECT_EQ(EntriesUnder(Root()), before);  // planning touches nothing

  // Calling CopyFiles directly skips the question, so no answer is needed.
  run_.CopyFiles(core::cmArtistTitle, Root());
  EXPECT_EQ(ReadFile(Root() + "/A_B - Part_ One.mp3"), "unrelated");
  EXPECT_EQ(ReadFile(Root() + "/r05.mp3"), "unrelated");
  EXPECT_TRUE(std::filesystem::is_directory(Root() + "/ - Intro.mp3"));
  // The run does what the plan said, no more.
  Names added = before;
  // The plan's target paths are absolute, so the root and its "/" are stripped to match
  // EntriesUnder.
  for (const core::TPlanRow& p : plan)
    if (p.state == core::TPlanState::Copy) added.insert(p.to.substr(Root().size() + 1));
  EXPECT_EQ(EntriesUnder(Root()), added);
  // Five failures: rows 2 and 3 against existing entries and rows 5, 6 and 9 against other rows.
  // Row 1's skip is not counted.
  EXPECT_EQ(run_.Failures().size(), 5u);
}
