#include "core/CopyRename.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "BatchFixtures.h"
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

TEST(CopyRenameNames, SanitizeReplacesTheNineCharactersOnly) {
  EXPECT_EQ(TCopyRename::SanitizeFileName("a\"b*c/d:e;f<g>h\\i|j"), "a_b_c_d_e_f_g_h_i_j");
  const std::string kept = "?. -\x01\t\x7f\xe9";
  EXPECT_EQ(TCopyRename::SanitizeFileName(kept), kept);
  EXPECT_EQ(TCopyRename::SanitizeFileName(""), "");
}

TEST(CopyRenameNames, NameForms) {
  EXPECT_EQ(TCopyRename::ArtistTitleName("A/B", "Part: One", 1), "A_B - Part_ One.mp3");
  EXPECT_EQ(TCopyRename::ArtistTitleName("", "Intro", 1), " - Intro.mp3");
  EXPECT_EQ(TCopyRename::ArtistTitleName("Solo", "", 1), "Solo - .mp3");
  EXPECT_EQ(TCopyRename::ArtistTitleName("", "", 7), "UntitledFile_7.mp3");
  EXPECT_EQ(TCopyRename::TitleName("Solo", "", 3), ".mp3");
  EXPECT_EQ(TCopyRename::TitleName("", "", 10000), "UntitledFile_10000.mp3");
  EXPECT_EQ(TCopyRename::TitleName("", "Intro", 3), "Intro.mp3");
  // Tag text is UTF-8 and goes into the name as it is; only the nine characters are replaced.
  EXPECT_EQ(TCopyRename::ArtistTitleName("Beyonc\xc3\xa9",
                                         "\xe6\x9d\xb1\xe4\xba\xac/\xf0\x9f\x8e\xb5", 1),
            "Beyonc\xc3\xa9 - \xe6\x9d\xb1\xe4\xba\xac_\xf0\x9f\x8e\xb5.mp3");
  EXPECT_EQ(TCopyRename::NumberName(1), "00001.mp3");
  EXPECT_EQ(TCopyRename::NumberName(12), "00012.mp3");
  EXPECT_EQ(TCopyRename::NumberName(123), "00123.mp3");
  EXPECT_EQ(TCopyRename::NumberName(1234), "01234.mp3");
  EXPECT_EQ(TCopyRename::NumberName(10000), "10000.mp3");
  EXPECT_EQ(TCopyRename::ArtistFolder("Solo"), "/Solo/");
  EXPECT_EQ(TCopyRename::ArtistFolder("../x"), "/.._x/");
  for (const char* none : {"", ".", ".."}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(TCopyRename::ArtistFolder(none), "/NoArtistNameFolder/");
  }
  EXPECT_EQ(TCopyRename::ArtistFolder("..."), "/.../");
}

namespace {

// Thirteen files: row 1 in the path folder itself, rows 2 to 7 in "a", rows 8 to 13 in "b".
struct Row {
  const char* artist;
  const char* title;
};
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
constexpr int kCount = 13;
const std::string kE = "\xc3\xa9";                      // UTF-8 e-acute
const std::string kTokyo = "\xe6\x9d\xb1\xe4\xba\xac";  // UTF-8 "Tokyo" in kanji

std::string FileOf(int row) {
  char name[16];
  std::snprintf(name, sizeof name, "r%02d.mp3", row);
  return std::string(row == 1 ? "" : row <= 7 ? "a/" : "b/") + name;
}

class CopyRenameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(Root().c_str(), 0755), 0);
    ASSERT_EQ(mkdir((Root() + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((Root() + "/b").c_str(), 0755), 0);
    for (int r = 1; r <= kCount; ++r) WriteMp3(Root() + "/" + FileOf(r), "old", "old");
    ui_.path = Root();
    scan_.Search();
    ASSERT_EQ(list_.FoundCount(), kCount);
    for (int r = 1; r <= kCount; ++r) {
      ASSERT_EQ(list_.FileOfRow(r), Root() + "/" + FileOf(r));
      list_.SetCell(core::colArtist, r, kRows[r].artist);
      list_.SetCell(core::colTitle, r, kRows[r].title);
    }
    original_ = EntriesUnder(Root());
    original_bytes_ = ReadFile(Root() + "/" + FileOf(2));
  }

  std::string Root() const { return dir_ / "music"; }
  // The original entries with `added` and without `removed`.
  Names Tree(const Names& added, const Names& removed = {}) const {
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
  std::vector<int> BarFor(std::initializer_list<int> rows) const {
    std::vector<int> steps{0};
    for (int r : rows) steps.push_back(core::ProgressValue(r, kCount));
    return steps;
  }

  TempDir dir_;
  RecordingUserInterface ui_;
  TTrackList list_;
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
    ui_.progress[core::TProgressBar::CopyRename] = 50;
    ui_.answers = {c.answer};
    run_.Run(c.copy, c.rename, Root());
    EXPECT_EQ(ui_.Captions(), c.captions);
    EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename).front(), 0);
    if (c.renamed) {
      EXPECT_TRUE(std::filesystem::exists(Root() + "/b/00012.mp3"));
    } else {
      EXPECT_EQ(EntriesUnder(Root()), original_);
      EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename), std::vector<int>{0});
    }
  }
}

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
  // Row 1 already lies in the path folder; rows 6 and 9 find their new name taken.
  EXPECT_EQ(EntriesUnder(Root()),
            Tree({"A_B - Part_ One.mp3", " - Intro.mp3", ". - Dot.mp3", "Same - Song.mp3",
                  "r06.mp3", "UntitledFile_7.mp3", "Solo - .mp3", "r09.mp3", ".. - DotDot.mp3",
                  "Beyonc" + kE + " - " + kTokyo + ".mp3", ".._.._escape - a_b_c_d_e.mp3",
                  "-rf - ctl\x01x?.mp3"}));
  EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename),
            BarFor({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(ui_.Captions(), std::vector<std::string>{"Copy files as <Artist-Title.mp3>"});

  // Each copy carries its row's cells; the listed files are untouched.
  TID3v1 v1;
  TID3v2 v2;
  ASSERT_TRUE(v1.LoadTag(Root() + "/A_B - Part_ One.mp3"));
  ASSERT_TRUE(v2.LoadTag(Root() + "/A_B - Part_ One.mp3"));
  EXPECT_EQ(v1.Artist, "A/B");
  EXPECT_EQ(v2.Title, "Part: One");
  ASSERT_TRUE(v2.LoadTag(Root() + "/r06.mp3"));
  EXPECT_EQ(v2.Artist, "Same");
  EXPECT_EQ(ReadFile(Root() + "/" + FileOf(2)), original_bytes_);
  ExpectIntact();

  // The same method again: a copy that kept its old name blocks its row; a renamed one does
  // not, so that row is copied again and keeps its old name this time.
  const Names first = EntriesUnder(Root());
  ui_.steps.clear();
  run_.Run(core::cmArtistTitle, core::rmArtistTitle, Root());
  Names second = first;
  for (int r : {2, 3, 4, 5, 7, 8, 10, 11, 12, 13}) second.insert(FileOf(r).substr(2));
  EXPECT_EQ(EntriesUnder(Root()), second);
  EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename), BarFor({2, 3, 4, 5, 7, 8, 10, 11, 12, 13}));
  ExpectIntact();
}

TEST_F(CopyRenameTest, CopyIntoThePathFolderByNumber) {
  run_.Run(core::cmFileNumber, core::rmNoneChosen, Root() + "/");
  // With the path written with its "/", the Path cell of row 1 differs from the folder text,
  // but its copy would be the file itself: the row is passed over all the same.
  Names added;
  for (int r = 2; r <= kCount; ++r) added.insert(TCopyRename::NumberName(r));
  EXPECT_EQ(EntriesUnder(Root()), Tree(added));
  EXPECT_TRUE(added.count("00012.mp3"));
  TID3v2 v2;
  ASSERT_TRUE(v2.LoadTag(Root() + "/00012.mp3"));
  EXPECT_EQ(v2.Title, "a\\b|c\"d*e");
  ExpectIntact();
}

TEST_F(CopyRenameTest, AStoppedCopyKeepsTheCopiesMadeWhole) {
  ui_.stop_at = 4;
  run_.Run(core::cmFileNumber, core::rmNoneChosen, Root());
  EXPECT_EQ(EntriesUnder(Root()), Tree({"00002.mp3", "00003.mp3", "00004.mp3"}));
  ExpectIntact();
  EXPECT_EQ(ui_.outcomes.back(), "Stopped after 4 of 13 files. Copy: 3 files copied");
  ui_.stop = false;
  ui_.stop_at = -1;
  run_.RenameFiles(core::rmFileNumber);
  EXPECT_EQ(ui_.outcomes.back(), "Rename: 13 files renamed");
}

TEST_F(CopyRenameTest, CopyIntoArtistFolders) {
  run_.Run(core::cmArtistFolderArtistTitle, core::rmNoneChosen, Root());
  const std::string beyonce = "Beyonc" + kE;
  EXPECT_EQ(EntriesUnder(Root()), Tree({"Top",
                                        "Top/Top - Level.mp3",
                                        "A_B",
                                        "A_B/A_B - Part_ One.mp3",
                                        "NoArtistNameFolder",
                                        "NoArtistNameFolder/ - Intro.mp3",
                                        "NoArtistNameFolder/. - Dot.mp3",
                                        "NoArtistNameFolder/UntitledFile_7.mp3",
                                        "NoArtistNameFolder/.. - DotDot.mp3",
                                        "Same",
                                        "Same/Same - Song.mp3",
                                        "Same/r06.mp3",
                                        "Solo",
                                        "Solo/Solo - .mp3",
                                        "Solo/r09.mp3",
                                        beyonce,
                                        beyonce + "/" + beyonce + " - " + kTokyo + ".mp3",
                                        ".._.._escape",
                                        ".._.._escape/.._.._escape - a_b_c_d_e.mp3",
                                        "-rf",
                                        "-rf/-rf - ctl\x01x?.mp3"}));
  std::vector<int> all(kCount);
  for (int r = 1; r <= kCount; ++r) all[static_cast<std::size_t>(r - 1)] = r;
  std::vector<int> expected{0};
  for (int r : all) expected.push_back(core::ProgressValue(r, kCount));
  EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename), expected);
  ExpectIntact();
}

TEST_F(CopyRenameTest, CopyIntoArtistFoldersByTitle) {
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
                                        "Same/r06.mp3",
                                        "Solo",
                                        "Solo/.mp3",
                                        "Solo/r09.mp3",
                                        beyonce,
                                        beyonce + "/" + kTokyo + ".mp3",
                                        ".._.._escape",
                                        ".._.._escape/a_b_c_d_e.mp3",
                                        "-rf",
                                        "-rf/ctl\x01x?.mp3"}));
  ExpectIntact();
}

TEST_F(CopyRenameTest, AnEmptyPathCopiesNothing) {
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

TEST_F(CopyRenameTest, AFolderThatCannotBeCreatedEndsTheCommandWithAnError) {
  struct Case {
    const char* what;
    std::string artist;
    std::string message;
  };
  const Case cases[] = {
      {"name too long", std::string(300, 'x'), "Invalid filename"},
      {"a file holds the name", "r01.mp3", "I/O error 17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& e : EntriesUnder(Root()))
      if (!original_.count(e)) std::filesystem::remove_all(Root() + "/" + e);
    list_.SetCell(core::colArtist, 5, c.artist);
    ui_.steps.clear();
    try {
      run_.Run(core::cmArtistFolderTitle, core::rmNoneChosen, Root());
      ADD_FAILURE() << "no error";
    } catch (const core::EInOutError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    // Rows 1 to 4 are done, row 5 and later untouched.
    EXPECT_EQ(EntriesUnder(Root()),
              Tree({"Top", "Top/Level.mp3", "A_B", "A_B/Part_ One.mp3", "NoArtistNameFolder",
                    "NoArtistNameFolder/Intro.mp3", "NoArtistNameFolder/Dot.mp3"}));
    EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename), BarFor({1, 2, 3, 4}));
  }
}

TEST_F(CopyRenameTest, RenameInPlaceByArtistAndTitle) {
  ui_.answers = {TAnswer::Yes};
  run_.Run(core::cmCopyingDisabled, core::rmArtistTitle, Root());
  Names renamed;
  for (int r = 1; r <= kCount; ++r) renamed.insert(FileOf(r));
  // Row 6 and row 9 find their new name taken and keep their old one: no file is lost.
  renamed.erase(FileOf(6));
  renamed.erase(FileOf(9));
  EXPECT_EQ(EntriesUnder(Root()),
            Tree({"Top - Level.mp3", "a/A_B - Part_ One.mp3", "a/ - Intro.mp3", "a/. - Dot.mp3",
                  "a/Same - Song.mp3", "a/UntitledFile_7.mp3", "b/Solo - .mp3", "b/.. - DotDot.mp3",
                  "b/Beyonc" + kE + " - " + kTokyo + ".mp3", "b/.._.._escape - a_b_c_d_e.mp3",
                  "b/-rf - ctl\x01x?.mp3"},
                 renamed));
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
  ASSERT_EQ(unlink((Root() + "/" + FileOf(3)).c_str()), 0);
  run_.Run(core::cmCopyingDisabled, core::rmFileNumber, Root());
  Names renamed{"00001.mp3"};
  for (int r = 2; r <= kCount; ++r)
    if (r != 3) renamed.insert((r <= 7 ? "a/" : "b/") + TCopyRename::NumberName(r));
  Names old;
  for (int r = 1; r <= kCount; ++r) old.insert(FileOf(r));
  EXPECT_EQ(EntriesUnder(Root()), Tree(renamed, old));
  EXPECT_TRUE(renamed.count("b/00012.mp3"));
  // A missing file leaves a gap in the numbers and in the bar.
  EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename),
            BarFor({1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  ExpectIntact();
}

TEST_F(CopyRenameTest, ACopyNeverReplacesOrRenamesWhatItDidNotMake) {
  // Row 2's Filename cell edited to reach into a subfolder: its copy takes the file's own name,
  // which an unrelated file in the path folder holds already.
  ASSERT_EQ(mkdir((Root() + "/a/sub").c_str(), 0755), 0);
  ASSERT_EQ(rename((Root() + "/a/r02.mp3").c_str(), (Root() + "/a/sub/r02.mp3").c_str()), 0);
  list_.SetCell(core::colFilename, 2, "sub/r02.mp3");
  testing_support::WriteFile(Root() + "/r02.mp3", "unrelated");
  // A folder in the path folder named like row 3's file.
  ASSERT_EQ(mkdir((Root() + "/r03.mp3").c_str(), 0755), 0);
  const Names before = EntriesUnder(Root());

  run_.CopyFiles(core::cmArtistTitle, Root());
  EXPECT_EQ(ReadFile(Root() + "/r02.mp3"), "unrelated");
  EXPECT_TRUE(std::filesystem::is_directory(Root() + "/r03.mp3"));
  Names added = before;
  for (int r = 4; r <= kCount; ++r) {
    const std::string name = TCopyRename::ArtistTitleName(kRows[r].artist, kRows[r].title, r);
    added.insert(r == 6 || r == 9 ? FileOf(r).substr(2) : name);
  }
  EXPECT_EQ(EntriesUnder(Root()), added);
  EXPECT_EQ(ui_.Steps(core::TProgressBar::CopyRename).front(), core::ProgressValue(3, kCount));
}
