/*
 * Tests TBatchCommands on grids scanned from real mp3 files. Update writes the grid's edits into
 * the chosen tags and rescans; Remove asks, then strips tags; Clear, PasteToAll and Restore change
 * only the chosen grid columns. Each reports progress, questions and outcomes through
 * RecordingUserInterface. The BatchTest fixture writes eight files in three folders with every mix
 * of ID3v1 and ID3v2 and scans them into list_ through scan_. Checks read the files back with the
 * tag codecs and compare each audio part with the tone. Further tests cover stops partway with an
 * undo, unwritable files, appended and version 2.2 tags, and lists of 12 000 rows.
 */
#include "core/BatchCommands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "BatchFixtures.h"
#include "ScopedMount.h"
#include "core/Undo.h"

using core::TAnswer;
using core::TBatchCommands;
using core::TColumnSet;
using core::TTrackList;
using testing_support::AudioOf;
using testing_support::Column;
using testing_support::LeftoversUnder;
using testing_support::ReadFile;
using testing_support::RecordingUserInterface;
using testing_support::TempDir;
using testing_support::ToneAudio;
using testing_support::WriteFile;
using testing_support::WriteMp3;
using namespace std::string_literals;

namespace {

// Progress values for eight rows: r * 100 / 8 with a half going to the even side. Worked: row 1
// gives 12.5 and is recorded as 12, row 3 gives 37.5 and is recorded as 38.
const std::vector<int> kEightRows{12, 25, 38, 50, 62, 75, 88, 100};

// Sets one bit for each listed column index.
TColumnSet Columns(std::initializer_list<int> columns) {
  TColumnSet set;
  for (int c : columns) set.set(static_cast<std::size_t>(c));
  return set;
}

// What a file's two tags hold, as the codecs read them.
struct Held {
  bool v1 = false;
  std::string v1_title;
  bool v2 = false;
  std::string v2_title;
};

// A tag counts as held only when LoadTag succeeds and reports TagFound; otherwise its flag stays
// false and its title empty.
Held HeldBy(const std::string& file) {
  Held held;
  TID3v1 v1;
  TID3v2 v2;
  if (v1.LoadTag(file) && v1.TagFound) {
    held.v1 = true;
    held.v1_title = v1.Title;
  }
  if (v2.LoadTag(file) && v2.TagFound) {
    held.v2 = true;
    held.v2_title = v2.Title;
  }
  return held;
}

// Eight files in three folders, with every mix of tags.
struct FileSpec {
  const char* name;
  const char* title;
  bool v1, v2;
};
// Together the files cover both tags, ID3v1 only, ID3v2 only, and none (a/4.mp3, with an empty
// title).
const FileSpec kFiles[] = {
    {"1.mp3", "a", true, true},    {"2.mp3", "b", true, false},   {"a/3.mp3", "c", false, true},
    {"a/4.mp3", "", false, false}, {"a/5.mp3", "e", true, true},  {"b/6.mp3", "f", true, true},
    {"b/7.mp3", "g", true, false}, {"b/8.mp3", "h", false, true},
};

// Members are built in declaration order, so list_ and ui_ come before scan_ and commands_, which
// are built from them.
class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(Root().c_str(), 0755), 0);
    ASSERT_EQ(mkdir((Root() + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((Root() + "/b").c_str(), 0755), 0);
    for (const FileSpec& f : kFiles) WriteMp3(File(f.name), "Art", f.title, f.v1, f.v2);
    Scan();
    ASSERT_EQ(list_.FoundCount(), 8);
  }

  std::string Root() const { return dir_ / "music"; }
  std::string File(const std::string& relative) const { return Root() + "/" + relative; }
  // The scan reads its folder from the user interface's path, so the path is set before each
  // Search.
  void Scan() {
    ui_.path = Root();
    scan_.Search();
  }
  // The row whose file is `relative`.
  int RowOf(const std::string& relative) const {
    for (int r = 1; r <= list_.FoundCount(); ++r)
      if (list_.FileOfRow(r) == File(relative)) return r;
    ADD_FAILURE() << relative << " is not listed";
    return 0;
  }
  void ExpectAudioIntact() const {
    for (const FileSpec& f : kFiles)
      EXPECT_EQ(AudioOf(ReadFile(File(f.name))), ToneAudio()) << f.name;
    EXPECT_EQ(LeftoversUnder(Root()), std::vector<std::string>{});
  }

  TempDir dir_;
  RecordingUserInterface ui_;
  TTrackList list_;
  core::TScan scan_{list_, ui_};
  TBatchCommands commands_{list_, ui_, scan_};
};

}  // namespace

TEST_F(BatchTest, UpdateWritesTheChosenTagsAndRescans) {
  struct Case {
    bool v1, v2;
  };
  // Each case rewrites the files to their starting tags and rescans, so no case sees what an
  // earlier one wrote.
  for (const Case c :
       {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "ID3V1 " << c.v1 << ", ID3V2 " << c.v2);
    for (const FileSpec& f : kFiles) WriteMp3(File(f.name), "Art", f.title, f.v1, f.v2);
    Scan();
    ui_.steps.clear();
    for (int r = 1; r <= 8; ++r) list_.SetCell(core::colTitle, r, "New title " + std::to_string(r));
    const int grid_changes = ui_.grid_changes;

    commands_.Update({.ID3v1 = c.v1, .ID3v2 = c.v2});

    EXPECT_GT(ui_.grid_changes, grid_changes) << "Update ends with a scan";
    ASSERT_EQ(list_.FoundCount(), 8);
    for (const FileSpec& f : kFiles) {
      SCOPED_TRACE(f.name);
      const int r = RowOf(f.name);
      const std::string written = "New title " + std::to_string(r);
      const Held held = HeldBy(File(f.name));
      // A chosen tag is written even into a file that had none; a tag not chosen keeps what it
      // held.
      EXPECT_EQ(held.v1, c.v1 || f.v1);
      EXPECT_EQ(held.v1_title, c.v1 ? written : f.v1 ? f.title : "");
      EXPECT_EQ(held.v2, c.v2 || f.v2);
      EXPECT_EQ(held.v2_title, c.v2 ? written : f.v2 ? f.title : "");
      // The rescanned grid shows what the files hold, the ID3v2 title where there is one; edits
      // not written are gone.
      EXPECT_EQ(list_.Cell(core::colTitle, r),
                !held.v2_title.empty() ? held.v2_title : held.v1_title);
      // Worked: with ID3v1 only chosen, a/3.mp3 (ID3v2 only) keeps ID3v2 title "c", and the grid
      // shows "c", not the written title; 2.mp3 has no ID3v2, so it shows the written one.
      EXPECT_EQ(list_.Cell(core::colTitle, r),
                c.v2 || (c.v1 && !f.v2) ? written : std::string(f.title));
      EXPECT_EQ(list_.RowBackup(core::colTitle, r), list_.Cell(core::colTitle, r));
    }
    // One pass over the rows, whichever tags are chosen.
    std::vector<int> expected;
    // No tag chosen: no Update steps at all. One or both tags: one step per row, not one per tag.
    if (c.v1 || c.v2) expected.assign(kEightRows.begin(), kEightRows.end());
    EXPECT_EQ(ui_.Steps(core::TProgressBar::Update), expected);
    EXPECT_TRUE(ui_.messages.empty());
    ExpectAudioIntact();
  }
}

// Worked from the expectations: 35 A's with two trailing spaces are held as 30 in ID3v1 and 35 in
// ID3v2. "20011" becomes "2001" in ID3v1 only. "Rock" maps to code 17, while lower-case "rock"
// gets 255 in ID3v1 and is kept as text in ID3v2. "$1F" gives 31, "300" gives 44 and "-3" gives 0,
// the same in both tags.
TEST_F(BatchTest, UpdateAppliesTheFieldRulesToPastedTexts) {
  const std::string artist = std::string(35, 'A') + "  ";
  commands_.PasteToAll(Columns({core::colArtist}), artist);
  commands_.PasteToAll(Columns({core::colYear}), "20011");
  commands_.PasteToAll(Columns({core::colGenre}), "rock");
  commands_.PasteToAll(Columns({core::colTrack}), "$1F");
  list_.SetCell(core::colGenre, RowOf("b/6.mp3"), "Rock");
  list_.SetCell(core::colTrack, RowOf("b/6.mp3"), "300");
  list_.SetCell(core::colTrack, RowOf("b/7.mp3"), "-3");
  commands_.Update({.ID3v1 = true, .ID3v2 = true});

  for (const FileSpec& f : kFiles) {
    SCOPED_TRACE(f.name);
    TID3v1 v1;
    TID3v2 v2;
    ASSERT_TRUE(v1.LoadTag(File(f.name)));
    ASSERT_TRUE(v2.LoadTag(File(f.name)));
    EXPECT_EQ(v1.Artist, std::string(30, 'A'));
    EXPECT_EQ(v2.Artist, std::string(35, 'A'));
    EXPECT_EQ(v1.Year, "2001");
    EXPECT_EQ(v2.Year, "20011");
    const std::string name = f.name;
    EXPECT_EQ(v1.GenreCode, name == "b/6.mp3" ? 17 : 255);
    EXPECT_EQ(v2.Genre, name == "b/6.mp3" ? "Rock" : "rock");
    const int track = name == "b/6.mp3" ? 44 : name == "b/7.mp3" ? 0 : 31;
    EXPECT_EQ(v1.Track, track);
    EXPECT_EQ(v2.Track, track);
  }
  ExpectAudioIntact();
}

TEST_F(BatchTest, UpdatePassesOverMissingFilesAndFolders) {
  // A folder whose name ends in .mp3 is scanned as a ninth row, then a listed file is deleted;
  // Update must pass over both.
  ASSERT_EQ(mkdir(File("a/folder.mp3").c_str(), 0755), 0);
  Scan();
  ASSERT_EQ(list_.FoundCount(), 9);
  ASSERT_EQ(unlink(File("b/8.mp3").c_str()), 0);
  const int missing = RowOf("b/8.mp3");
  for (int r = 1; r <= 9; ++r) list_.SetCell(core::colTitle, r, "Written");
  ui_.outcomes.clear();
  commands_.Update({.ID3v1 = true, .ID3v2 = false});

  std::vector<int> expected;
  for (int r = 1; r <= 9; ++r)
    if (r != missing && r != RowOf("a/folder.mp3")) expected.push_back(core::ProgressValue(r, 9));
  EXPECT_EQ(ui_.Steps(core::TProgressBar::Update), expected);
  EXPECT_EQ(HeldBy(File("b/7.mp3")).v1_title, "Written");
  EXPECT_TRUE(std::filesystem::is_directory(File("a/folder.mp3")));
  EXPECT_FALSE(std::filesystem::exists(File("b/8.mp3")));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(BatchTest, UpdateLeavesFilesThatCannotBeWrittenIntact) {
  ASSERT_EQ(mkdir((dir_ / "src").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(File("ro").c_str(), 0755), 0);
  WriteMp3(dir_ / "src/locked.mp3", "Art", "z", true, true);
  const std::string before = ReadFile(dir_ / "src/locked.mp3");
  testing_support::ScopedMount mount;
  if (!mount.BindReadOnly(dir_ / "src", File("ro")))
    GTEST_SKIP() << "a read-only bind mount is not possible here: " << mount.error();
  Scan();
  ASSERT_EQ(list_.FoundCount(), 9);
  for (int r = 1; r <= 9; ++r) list_.SetCell(core::colTitle, r, "Written");
  ui_.outcomes.clear();
  commands_.Update({.ID3v1 = true, .ID3v2 = true});
  EXPECT_EQ(ReadFile(File("ro/locked.mp3")), before);
  // The closing rescan shows what the read-only file still holds, so its edit is gone, while the
  // written files show the new title.
  EXPECT_EQ(list_.Cell(core::colTitle, RowOf("ro/locked.mp3")), "z");
  EXPECT_EQ(list_.Cell(core::colTitle, RowOf("b/8.mp3")), "Written");
  // Reported once, by name and reason, though both passes failed on it.
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "Update: 1 file was not written; it is as it was:\n" +
                                      File("ro/locked.mp3") + ": Read-only file system");
  EXPECT_EQ(ui_.messages[0].icon, core::TIcon::Error);
  // The status line counts it; then the closing scan says what it found.
  EXPECT_EQ(ui_.outcomes, (std::vector<std::string>{"Update: 8 files written, 1 failed",
                                                    "Search: 9 mp3 files found"}));
}

TEST_F(BatchTest, AStoppedBatchEndsWithTheFilesBeforeTheStopWholeAndCanBeUndone) {
  // The state folder has to exist before the commands below are built, so their journal lands in
  // it.
  testing_support::ScopedStateFolder state;
  TBatchCommands commands(list_, ui_, scan_);  // journals into this test's state folder
  std::map<std::string, std::string> before;
  for (const FileSpec& f : kFiles) before[f.name] = ReadFile(File(f.name));
  for (int r = 1; r <= 8; ++r) list_.SetCell(core::colTitle, r, "New " + std::to_string(r));
  // Kept to show that no closing scan runs after the stop.
  const int grid_changes = ui_.grid_changes;
  // The stop is asked before each of the 8 rows is planned, then before each file is written:
  // it comes as the queue is written, after its third file.
  ui_.stop_after_asks = 8 + 3;
  // The stop comes on the eleventh ask: eight asks while the rows are planned, then three more
  // before the first three file writes.
  commands.Update({.ID3v1 = true, .ID3v2 = true});
  // Rows 1 to 3 got their ID3v2 tags (each grown, so a rewrite, their ID3v1 trailers planned
  // once it is in place); the other files, the trailers and the closing scan were left out, so
  // the rows not reached keep their edits for the next Update.
  for (const FileSpec& f : kFiles) {
    const int r = RowOf(f.name);
    if (r <= 3) {
      const Held held = HeldBy(File(f.name));
      EXPECT_EQ(held.v2_title, "New " + std::to_string(r)) << f.name;
      EXPECT_EQ(held.v1_title, f.v1 ? f.title : "") << f.name;
    } else {
      EXPECT_EQ(ReadFile(File(f.name)), before[f.name]) << f.name;
    }
  }
  ExpectAudioIntact();
  EXPECT_EQ(ui_.grid_changes, grid_changes);
  EXPECT_EQ(list_.Cell(core::colTitle, 8), "New 8");
  EXPECT_EQ(ui_.outcomes.back(), "Stopped after 3 of 8 files. Update: 3 files written");
  // The stopped batch is kept as any: an undo gives the three files back.
  const core::TUndoReport undo = core::UndoLast(core::StateFolder());
  EXPECT_EQ(undo.outcome, core::TUndoReport::TOutcome::Undone);
  EXPECT_EQ(undo.undone, 3u);
  EXPECT_TRUE(undo.left.empty());
  for (const FileSpec& f : kFiles) EXPECT_EQ(ReadFile(File(f.name)), before[f.name]) << f.name;

  // A stop while the rows are planned: no file of the queue is written.
  ui_.stop_after_asks = -1;
  ui_.stop = false;
  // This stop comes while the rows are still planned, before any file of the queue is written.
  ui_.stop_at = 3;
  commands.Update({.ID3v1 = true});
  for (const FileSpec& f : kFiles) EXPECT_EQ(ReadFile(File(f.name)), before[f.name]) << f.name;
  EXPECT_EQ(ui_.outcomes.back(), "Stopped after 0 of 8 files. Update: 0 files written");

  // Remove stopped at once writes nothing and leaves the grid as it was.
  ui_.stop = true;
  ui_.answers = {TAnswer::Yes};
  commands.Remove({.ID3v1 = true});
  for (const FileSpec& f : kFiles) EXPECT_EQ(ReadFile(File(f.name)), before[f.name]) << f.name;
  EXPECT_EQ(ui_.outcomes.back(), "Stopped after 0 of 8 files. Remove: 0 files written");
  // Clear stopped at once changes no row.
  commands.Clear(Columns({core::colTitle}));
  EXPECT_EQ(list_.Cell(core::colTitle, 1), "New 1");
  EXPECT_EQ(ui_.outcomes.back(), "Stopped after 0 of 8 rows. Clear: 0 rows changed");
}

TEST_F(BatchTest, RemoveAsksThenStripsTheChosenTags) {
  struct Case {
    TAnswer answer;
    bool v1, v2;
  };
  const Case cases[] = {
      {TAnswer::No, true, true},   {TAnswer::Cancel, true, false}, {TAnswer::Yes, true, false},
      {TAnswer::Yes, false, true}, {TAnswer::Yes, true, true},
  };
  // No and Cancel must leave files and grid alone. Yes strips only the chosen tags and rescans,
  // which drops the unsaved comment edit.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "answer " << static_cast<int>(c.answer) << ", ID3V1 " << c.v1
                                    << ", ID3V2 " << c.v2);
    for (const FileSpec& f : kFiles) WriteMp3(File(f.name), "Art", f.title, f.v1, f.v2);
    Scan();
    ui_.messages.clear();
    ui_.steps.clear();
    ui_.answers = {c.answer};
    list_.SetCell(core::colComment, 1, "unsaved edit");

    commands_.Remove({.ID3v1 = c.v1, .ID3v2 = c.v2});

    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].caption, "Remove ID3 TAG?");
    // The question names the tags and how many files it acts on.
    const std::string kinds = c.v1 && c.v2 ? "ID3v1 and ID3v2" : c.v1 ? "ID3v1" : "ID3v2";
    EXPECT_EQ(ui_.messages[0].text, "Remove the " + kinds + " tags of 8 files?");
    EXPECT_EQ(ui_.messages[0].buttons, core::TButtons::YesNo);
    EXPECT_EQ(ui_.messages[0].icon, core::TIcon::None);
    const bool yes = c.answer == TAnswer::Yes;
    // Without Yes nothing changes and no scan runs.
    EXPECT_EQ(list_.Cell(core::colComment, 1), yes ? "" : "unsaved edit");
    for (const FileSpec& f : kFiles) {
      SCOPED_TRACE(f.name);
      const Held held = HeldBy(File(f.name));
      EXPECT_EQ(held.v1, f.v1 && !(yes && c.v1));
      EXPECT_EQ(held.v2, f.v2 && !(yes && c.v2));
      // The ID3 column holds "V1", "V2", both, or nothing, matching what the rescan found in the
      // file.
      const std::string marks = std::string(held.v1 ? "V1" : "") + std::string(held.v2 ? "V2" : "");
      EXPECT_EQ(list_.Cell(core::colID3, RowOf(f.name)), marks);
    }
    std::vector<int> expected;
    // Remove makes one pass per chosen tag, so removing both records the eight steps twice,
    // sixteen in all.
    if (yes && c.v1) expected.insert(expected.end(), kEightRows.begin(), kEightRows.end());
    if (yes && c.v2) expected.insert(expected.end(), kEightRows.begin(), kEightRows.end());
    EXPECT_EQ(ui_.Steps(core::TProgressBar::Remove), expected);
    ExpectAudioIntact();
  }
  // Both tags gone: only the audio is left.
  for (const FileSpec& f : kFiles) EXPECT_EQ(ReadFile(File(f.name)), ToneAudio()) << f.name;
}

// A 2.4 tag appended at the end of a file (with its footer), the file's only ID3v2 tag: the scan
// shows it, Update edits it where it lies, Remove strips it and counts the file as any other.
TEST_F(BatchTest, AnAppendedTagIsShownUpdatedInPlaceAndRemoved) {
  // Builds a version 2.4 tag with the footer flag set and one TIT2 frame whose body starts with a
  // zero encoding byte. The footer is "3DI" followed by the header's bytes after "ID3". Titles are
  // short, so each size fits in its last byte.
  auto appended = [](const std::string& title) {
    const std::string body = '\0' + title;  // short: each size fits its last byte
    const std::string frames = "TIT2\0\0\0"s + static_cast<char>(body.size()) + "\0\0"s + body;
    const std::string header = "ID3\x04\0\x10\0\0\0"s + static_cast<char>(frames.size());
    return header + frames + "3DI" + header.substr(3);
  };
  const std::string trailer = testing_support::ID3v1Trailer("one", "", "", "", "", 0, 255);
  WriteFile(File("a/3.mp3"), ToneAudio() + appended("Appended"));
  // An appended tag with an ID3v1 trailer after it: both are found, and the trailer must stay
  // after the tag is handled.
  WriteFile(File("b/7.mp3"), ToneAudio() + appended("Before") + trailer);
  // Tags at both ends: the start tag is shown and edited, Remove takes both.
  const std::string front = testing_support::ID3v23Tag({{"TIT2", "Front"}});
  WriteFile(File("b/8.mp3"), front + ToneAudio() + appended("Back"));
  Scan();
  EXPECT_EQ(list_.Cell(core::colTitle, RowOf("b/8.mp3")), "Front");
  EXPECT_EQ(list_.Cell(core::colID3, RowOf("a/3.mp3")), "V2");
  EXPECT_EQ(list_.Cell(core::colTitle, RowOf("a/3.mp3")), "Appended");
  EXPECT_EQ(list_.Cell(core::colID3, RowOf("b/7.mp3")), "V1V2");
  EXPECT_EQ(list_.Cell(core::colTitle, RowOf("b/7.mp3")), "Before");

  list_.SetCell(core::colTitle, RowOf("a/3.mp3"), "Edited");
  commands_.Update({.ID3v2 = true});
  // The edited appended tag is rewritten where it lies at the end; b/7.mp3, whose title was not
  // edited, stays byte for byte.
  EXPECT_TRUE(ReadFile(File("a/3.mp3")) == ToneAudio() + appended("Edited"));
  EXPECT_TRUE(ReadFile(File("b/7.mp3")) == ToneAudio() + appended("Before") + trailer);
  EXPECT_EQ(list_.Cell(core::colTitle, RowOf("a/3.mp3")), "Edited");

  ui_.answers = {TAnswer::Yes};
  commands_.Remove({.ID3v2 = true});
  // Files with appended tags step the bar like any other row.
  EXPECT_EQ(ui_.Steps(core::TProgressBar::Remove), kEightRows);
  EXPECT_TRUE(ReadFile(File("a/3.mp3")) == ToneAudio());
  EXPECT_TRUE(ReadFile(File("b/7.mp3")) == ToneAudio() + trailer);
  EXPECT_TRUE(ReadFile(File("b/8.mp3")) == ToneAudio());
  EXPECT_EQ(list_.Cell(core::colID3, RowOf("a/3.mp3")), "");
  EXPECT_EQ(list_.Cell(core::colID3, RowOf("b/7.mp3")), "V1");
}

// A 2.2 tag is saved as a 2.3 tag; a frame 2.3 has no counterpart for is named at the end.
TEST_F(BatchTest, UpdateNamesTheFramesA22TagLoses) {
  // A 2.2 frame: a three-character id, then a three-byte size, here two zero bytes and one length
  // byte.
  auto frame22 = [](const std::string& id, const std::string& body) {
    return id + '\0' + '\0' + static_cast<char>(body.size()) + body;
  };
  // CRM has no 2.3 counterpart and is dropped with a message; TT2 carries the title that Update
  // replaces.
  const std::string frames = frame22("CRM", "o\0\0"s) + frame22("TT2", "\0Old"s);
  const std::string tag = "ID3\x02\0\0\0\0\0"s + static_cast<char>(frames.size()) + frames;
  WriteFile(File("a/3.mp3"), tag + ToneAudio());
  Scan();
  list_.SetCell(core::colTitle, RowOf("a/3.mp3"), "New");
  commands_.Update({.ID3v2 = true});
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text,
            "Update: 1 file was written without frames the new tag version has no place for:\n" +
                File("a/3.mp3") + ": 1 frame of its version 2.2 tag without a 2.3 counterpart");
  EXPECT_EQ(list_.Cell(core::colTitle, RowOf("a/3.mp3")), "New");
}

TEST_F(BatchTest, RemoveMovesItsBarForMissingFilesTooAndNeedsABox) {
  // An empty tag choice asks nothing and moves no bar.
  commands_.Remove({});
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(ui_.steps.empty());

  ASSERT_EQ(unlink(File("a/3.mp3").c_str()), 0);
  commands_.Remove({.ID3v1 = true});
  // Remove steps every listed row, even the deleted file; its closing rescan then lists seven.
  EXPECT_EQ(ui_.Steps(core::TProgressBar::Remove), kEightRows);
  EXPECT_EQ(list_.FoundCount(), 7);
}

TEST(BatchCommands, WithNoRowsUpdateOnlyScansAndRemoveStillAsks) {
  TempDir dir;
  RecordingUserInterface ui;
  TTrackList list;
  core::TScan scan(list, ui);
  TBatchCommands commands(list, ui, scan);
  ui.path = dir.path();
  commands.Update({.ID3v1 = true, .ID3v2 = true});
  // Each Update or Remove here ends with one scan, so grid_changes counts one per command.
  EXPECT_EQ(ui.grid_changes, 1);
  EXPECT_TRUE(ui.steps.empty());
  commands.Remove({.ID3v2 = true});
  EXPECT_EQ(ui.Captions(), std::vector<std::string>{"Remove ID3 TAG?"});
  EXPECT_EQ(ui.grid_changes, 2);
  // An empty path field: the scan's own message.
  ui.path = "";
  commands.Update({});
  EXPECT_EQ(ui.messages.back().text, "You must enter a pathname !");
}

TEST_F(BatchTest, ClearPasteAndRestoreChangeChosenColumnsOnly) {
  const std::vector<std::string> artists = Column(list_, core::colArtist);
  const std::vector<std::string> titles = Column(list_, core::colTitle);
  const std::vector<std::string> files = Column(list_, core::colFilename);
  const std::vector<std::string> paths = Column(list_, core::colPath);
  const std::vector<std::string> marks = Column(list_, core::colID3);

  // No box: nothing, not even the bar.
  ui_.progress[core::TProgressBar::Clear] = 77;
  commands_.Clear(Columns({core::colID3, core::colPath}));
  commands_.PasteToAll({}, "x");
  commands_.Restore({});
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(ui_.steps.size(), 0u);

  // Clear answered No: bar at 0, grid unchanged.
  ui_.answers = {TAnswer::No};
  commands_.Clear(Columns({core::colArtist, core::colTitle}));
  // A No answer still records a single 0 step before anything else happens.
  EXPECT_EQ(ui_.Steps(core::TProgressBar::Clear), std::vector<int>{0});
  EXPECT_EQ(Column(list_, core::colArtist), artists);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].caption, "Clear ID3 TAG Data?");
  EXPECT_EQ(ui_.messages[0].text, "Clear the Artist and Title cells of 8 rows?");
  EXPECT_EQ(ui_.messages[0].buttons, core::TButtons::YesNo);

  ui_.steps.clear();
  commands_.Clear(Columns({core::colArtist, core::colTitle}));
  EXPECT_EQ(Column(list_, core::colArtist), std::vector<std::string>(8));
  EXPECT_EQ(Column(list_, core::colTitle), std::vector<std::string>(8));
  std::vector<int> expected{0};
  expected.insert(expected.end(), kEightRows.begin(), kEightRows.end());
  EXPECT_EQ(ui_.Steps(core::TProgressBar::Clear), expected);

  // Paste To All: no question, the text as it is, also an empty one.
  ui_.messages.clear();
  ui_.steps.clear();
  const std::string long_text = "  " + std::string(40, 'p') + " ";
  // Paste keeps the text whole, spaces and length included, and the Path column takes it while
  // Filename does not. Row 9, past the found rows, stays empty.
  commands_.PasteToAll(Columns({core::colAlbum, core::colTrack, core::colPath}), long_text);
  commands_.PasteToAll(Columns({core::colComment}), "");
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(Column(list_, core::colAlbum), std::vector<std::string>(8, long_text));
  EXPECT_EQ(Column(list_, core::colTrack), std::vector<std::string>(8, long_text));
  EXPECT_EQ(Column(list_, core::colFilename), files);
  EXPECT_EQ(list_.Cell(core::colAlbum, 9), "");
  // Worked: two pastes, each recording a starting 0 plus one step for each of the 8 rows, make 18.
  EXPECT_EQ(ui_.Steps(core::TProgressBar::PasteToAll).size(), 18u);
  EXPECT_EQ(ui_.Steps(core::TProgressBar::PasteToAll).back(), 100);

  // Restore brings back the chosen columns from the scan-time copy; Paths brings back three.
  list_.SetCell(core::colFilename, 2, "edited.mp3");
  list_.SetCell(core::colPath, 2, "/elsewhere/");
  list_.SetCell(core::colID3, 2, "??");
  ui_.answers = {TAnswer::No};
  commands_.Restore(Columns({core::colArtist}));
  EXPECT_EQ(Column(list_, core::colArtist), std::vector<std::string>(8));
  EXPECT_EQ(ui_.messages.back().caption, "Restore ID3 TAG Data?");
  EXPECT_EQ(ui_.messages.back().text,
            "Restore the Artist cells of 8 rows to what the last Search read from the files?");
  // Answering No to Restore leaves its bar at 0, with no row changed.
  EXPECT_EQ(ui_.progress[core::TProgressBar::Restore], 0);

  // PathColumns brings back Filename, Path and the ID3 marks from the scan-time copy. Title stays
  // cleared because it was not chosen, and Album keeps its paste.
  commands_.Restore(Columns({core::colArtist}) | core::PathColumns);
  EXPECT_EQ(Column(list_, core::colArtist), artists);
  EXPECT_EQ(Column(list_, core::colTitle), std::vector<std::string>(8));
  EXPECT_EQ(Column(list_, core::colFilename), files);
  EXPECT_EQ(Column(list_, core::colPath), paths);
  EXPECT_EQ(Column(list_, core::colID3), marks);
  EXPECT_EQ(Column(list_, core::colAlbum), std::vector<std::string>(8, long_text));
  EXPECT_EQ(ui_.progress[core::TProgressBar::Restore], 100);
  EXPECT_EQ(list_.FoundCount(), 8);

  commands_.Restore(Columns({core::colTitle}));
  EXPECT_EQ(Column(list_, core::colTitle), titles);
}

TEST(BatchCommands, RowsPastTenThousandAreRowsLikeAnyOther) {
  RecordingUserInterface ui;
  TTrackList list;
  core::TScan scan(list, ui);
  TBatchCommands commands(list, ui, scan);
  TFileInformations entry;
  entry.Path = "/nonexistent-tessaline-folder/";
  for (int i = 1; i <= 12000; ++i) {
    entry.Name = std::to_string(i) + ".mp3";
    // Rows are added straight through FileFound with no files on disk; each row's backup is what
    // FileFound put in it.
    scan.FileFound(entry);
  }
  ASSERT_EQ(list.FoundCount(), 12000);
  const int edited[] = {10000, 10001, 12000};
  for (const int r : edited) {
    list.SetCell(core::colArtist, r, "edited");
    list.SetCell(core::colFilename, r, "moved.mp3");
  }

  commands.Restore(Columns({core::colArtist}) | core::PathColumns);
  for (const int r : edited) {
    EXPECT_EQ(list.Cell(core::colArtist, r), "") << r;
    EXPECT_EQ(list.Cell(core::colFilename, r), std::to_string(r) + ".mp3") << r;
  }
  // The bar by the same rule over all 12 000 rows: r * 100 / 12000, a half to the even side.
  const std::vector<int> restore = ui.Steps(core::TProgressBar::Restore);
  ASSERT_EQ(restore.size(), 12001u);
  // restore[0] is the starting 0 step, so index r is row r. Worked: row 60 gives 60 * 100 / 12000
  // = 0.5, which rounds to the even 0.
  EXPECT_EQ(restore[60], 0);       // 0.5
  EXPECT_EQ(restore[61], 1);       // 0.508...
  EXPECT_EQ(restore[11939], 99);   // 99.49...
  EXPECT_EQ(restore[11940], 100);  // 99.5
  EXPECT_EQ(restore[12000], 100);

  commands.PasteToAll(Columns({core::colTitle}), "t");
  EXPECT_EQ(list.Cell(core::colTitle, 10001), "t");
  EXPECT_EQ(list.Cell(core::colTitle, 12000), "t");
  EXPECT_EQ(ui.Steps(core::TProgressBar::PasteToAll).size(), 12001u);
  commands.Clear(Columns({core::colTitle}));
  EXPECT_EQ(list.Cell(core::colTitle, 12000), "");
  EXPECT_EQ(ui.Steps(core::TProgressBar::Clear).size(), 12001u);

  // No file exists: Update's bar never moves, Remove's moves for every row.
  ui.path = "/nonexistent-tessaline-folder";
  commands.Remove({.ID3v1 = true});
  // Remove records no starting step: 12 000 entries, one per row, where Restore, Paste and Clear
  // record 12 001.
  EXPECT_EQ(ui.Steps(core::TProgressBar::Remove).size(), 12000u);
  EXPECT_EQ(ui.Steps(core::TProgressBar::Remove).back(), 100);
}

TEST(BatchCommands, UpdateWritesAndRestoreBringsBackEveryRowOfALargeList) {
  // 10 001 files in one folder and 1 999 in another, the tone without a tag.
  TempDir dir;
  for (const char* folder : {"/a", "/b"}) ASSERT_EQ(mkdir((dir.path() + folder).c_str(), 0755), 0);
  // Rows 1 to 10 001 go into a/ and the rest into b/, so the edited rows span both folders.
  for (int i = 1; i <= 12000; ++i)
    WriteFile(dir / ((i <= 10001 ? "a/" : "b/") + std::to_string(i) + ".mp3"), ToneAudio());
  RecordingUserInterface ui;
  TTrackList list;
  core::TScan scan(list, ui);
  TBatchCommands commands(list, ui, scan);
  ui.path = dir.path();
  scan.Search();
  ASSERT_EQ(list.FoundCount(), 12000);
  for (int r = 1; r <= 12000; ++r) list.SetCell(core::colTitle, r, "title " + std::to_string(r));

  commands.Update({.ID3v1 = true});
  EXPECT_TRUE(ui.messages.empty());
  ASSERT_EQ(list.FoundCount(), 12000);
  for (const int r : {1, 10000, 10001, 10002, 12000}) {
    SCOPED_TRACE(r);
    const std::string title = "title " + std::to_string(r);
    EXPECT_EQ(HeldBy(list.FileOfRow(r)).v1_title, title);
    EXPECT_EQ(list.Cell(core::colTitle, r), title);
  }
  EXPECT_EQ(ui.Steps(core::TProgressBar::Update).size(), 12000u);

  // Clear empties the grid, then Restore brings back the titles Update's closing rescan read from
  // the files.
  commands.Clear(Columns({core::colTitle}));
  commands.Restore(Columns({core::colTitle}));
  EXPECT_EQ(Column(list, core::colTitle), [] {
    std::vector<std::string> titles;
    for (int r = 1; r <= 12000; ++r) titles.push_back("title " + std::to_string(r));
    return titles;
  }());
}
