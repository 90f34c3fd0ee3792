// The batch buttons of the window and its Undo, pressed as a user would, with scripted answers
// to their questions.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <deque>
#include <map>

#include "BatchFixtures.h"
#include "LegacyFixtures.h"
#include "WindowDriver.h"
#include "app/Unit1.h"
#include "core/Journal.h"
#include "core/Undo.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::ToneAudio;
using testing_support::WriteMp3;

namespace {

// What Answers records of each message box it closes: its text and title, its icon, the buttons it
// offers and its default button (NoButton when it has none), so a test can check how a question or
// report was put as well as what it said.
struct Box {
  QString text, caption;
  QMessageBox::Icon icon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button;
};

// Answers each message box that opens while it lives with the next button of its script, and
// records the box; a plan dialog is answered Run (or Cancel, with `cancelPlans`) and its title
// and rows recorded.
class Answers {
 public:
  // The timer polls every 5 ms from the event loop, so a box opened by a modal exec() inside a
  // click, which blocks the test's own code until it closes, is still answered; the script is used
  // front first, one button per box.
  explicit Answers(std::deque<QMessageBox::StandardButton> script) : script_(std::move(script)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(5);
  }
  // Message boxes in the order they were answered; plan dialogs are not QMessageBoxes and go to
  // `plans` instead.
  std::vector<Box> seen;
  // A plan dialog's window title and its table, copied row by row from the first three columns of
  // its PlanTable model before the dialog is closed.
  struct Plan {
    QString caption;
    std::vector<QStringList> rows;  // file, new name, state
  };
  std::vector<Plan> plans;
  // Read at each poll, so a test may set it between two commands while the same Answers lives.
  bool cancelPlans = false;

 private:
  // The "answered" property marks a widget already handled, because the timer can fire again
  // before the click has closed it; without it the same box would be recorded twice and could take
  // a second scripted button.
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->objectName() == "PlanDialog" && !modal->property("answered").toBool()) {
      modal->setProperty("answered", true);
      Plan plan{modal->windowTitle(), {}};
      const QAbstractItemModel* model = modal->findChild<QTableView*>("PlanTable")->model();
      for (int r = 0; r < model->rowCount(); ++r)
        plan.rows.push_back({model->index(r, 0).data().toString(),
                             model->index(r, 1).data().toString(),
                             model->index(r, 2).data().toString()});
      plans.push_back(plan);
      // Pressing Run or Cancel by its object name ends the dialog; the return leaves any box that
      // follows to a later poll.
      modal->findChild<QPushButton*>(cancelPlans ? "PlanCancel" : "PlanRun")->click();
      return;
    }
    // qobject_cast gives null for any other modal widget, or when none is open, and such a poll
    // does nothing.
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    // The default button is mapped back to its standard button so a test can compare it with
    // values such as QMessageBox::Yes.
    seen.push_back(
        {box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
         box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton});
    // Once the script is used up, each further box gets Ok; a box that lacks the scripted button
    // gets its default button instead, so a script of Yes meeting an Ok-only report clicks Ok.
    QMessageBox::StandardButton press = QMessageBox::Ok;
    if (!script_.empty()) {
      press = script_.front();
      script_.pop_front();
    }
    QAbstractButton* button = box->button(press);
    if (!button) button = box->defaultButton();
    button->click();
  }

  std::deque<QMessageBox::StandardButton> script_;
  QTimer timer_;
};

// Each test starts on three files found by a real Search: 1.mp3 with both tags (V1V2), 2.mp3 with
// an ID3v1 tag alone (V1), 3.mp3 with neither and an empty artist and title.
class BatchWindow : public ::testing::Test {
 protected:
  // mkdir fails when the folder already exists, so the assertion also proves each test gets a
  // fresh collection inside its own temporary directory.
  void SetUp() override {
    ASSERT_EQ(mkdir(Root().c_str(), 0755), 0);
    WriteMp3(Root() + "/1.mp3", "Art", "a", true, true);
    WriteMp3(Root() + "/2.mp3", "Bob", "b", true, false);
    WriteMp3(Root() + "/3.mp3", "", "", false, false);
    form_.show();
    Search();
  }

  // The collection folder under the test's temporary directory, converted from the path to
  // std::string.
  std::string Root() const { return dir_ / "music"; }
  // An ASSERT inside a void helper returns from the helper only: the calling test goes on, with
  // the failure recorded.
  void Search() {
    form_.Edit1->setText(QString::fromStdString(Root()));
    testing_support::Click(form_, form_.Button1);
    ASSERT_EQ(form_.TrackList().FoundCount(), 3);
  }
  // Rows and columns count from 1 here as the core::col constants do, the model from 0: Text(1,
  // core::colTitle) reads model index (0, colTitle - 1).
  QString Text(int row, int col) {
    return form_.GridModel().index(row - 1, col - 1).data().toString();
  }
  // setData with EditRole stands for a user's edit of the cell; it changes the grid only, and a
  // later Update writes it to the file.
  void Type(int row, int col, const QString& text) {
    ASSERT_TRUE(
        form_.GridModel().setData(form_.GridModel().index(row - 1, col - 1), text, Qt::EditRole));
  }
  // Every confirmation of the batch commands is checked for the same form: Yes and No offered, Yes
  // the default, no icon.
  static void ExpectQuestion(const Box& box, const char* caption, const char* text) {
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.default_button, QMessageBox::Yes);
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
  }

  // Every file under the collection, name to bytes.
  std::map<std::string, std::string> Files() const {
    // Recursion takes in the folders a copy creates, so comparing two such maps also catches files
    // added or left behind, not only changed bytes.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Root()))
      if (e.is_regular_file()) files[e.path().string()] = ReadFile(e.path().string());
    return files;
  }
  // Update of the ID3v1 and ID3v2 tags, after edits in rows 1 and 3.
  void EditAndUpdate() {
    // The later Undo tests see this batch named as an Update of 3 files, so the Update writes
    // every found row, not only the two edited ones.
    Type(1, core::colTitle, "New title");
    Type(3, core::colArtist, "Nobody");
    form_.CheckBox1->setChecked(true);
    form_.CheckBox2->setChecked(true);
    // An empty script: the Update must ask and report nothing, which an empty `seen` proves once
    // the click returns.
    Answers answers({});
    testing_support::Click(form_, form_.Button3);
    ASSERT_TRUE(answers.seen.empty());
    ASSERT_EQ(Text(1, core::colTitle), "New title");
  }

  TempDir dir_;
  testing_support::ScopedStateFolder state_;  // the batches run here are this test's alone
  TForm1 form_;
};

}  // namespace

TEST_F(BatchWindow, UpdateWritesTheEditedCellsAndShowsThemReadBack) {
  // Row 2's file holds only an ID3v1 tag, so the rescan shows what the ID3v1 pass wrote.
  Type(2, core::colTitle, QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"));
  Type(3, core::colArtist, "Nobody");
  // Only the ID3v1 box is checked, so the pass writes ID3v1 alone; row 3, which had no tag, reads
  // V1 after the rescan.
  form_.CheckBox1->setChecked(true);
  Answers answers({});
  testing_support::Click(form_, form_.Button3);
  EXPECT_TRUE(answers.seen.empty());
  EXPECT_EQ(Text(2, core::colTitle), QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"));
  EXPECT_EQ(Text(3, core::colArtist), "Nobody");
  EXPECT_EQ(Text(3, core::colID3), "V1");
  EXPECT_EQ(form_.ProgressBar1->value(), 100);
  TID3v1 v1;
  ASSERT_TRUE(v1.LoadTag(Root() + "/2.mp3"));
  EXPECT_EQ(v1.Title, "Caf\xc3\xa9 \xe2\x82\xac");  // tag fields hold UTF-8 too
  // The file's audio is still exactly the tone WriteMp3 put there: the tag rewrite touched no
  // audio byte.
  EXPECT_EQ(testing_support::AudioOf(ReadFile(Root() + "/2.mp3")), ToneAudio());
}

TEST_F(BatchWindow, RemoveStripsTheTagsOnlyAfterYesAndUndoPutsThemBack) {
  const auto before = Files();
  form_.CheckBox3->setChecked(true);
  form_.CheckBox4->setChecked(true);
  {
    // Answered No: nothing may change, so the ID3 cell still reads V1V2 and the Remove progress
    // bar stays at 0.
    Answers answers({QMessageBox::No});
    testing_support::Click(form_, form_.Button4);
    ASSERT_EQ(answers.seen.size(), 1u);
    ExpectQuestion(answers.seen[0], "Remove ID3 TAG?",
                   "Remove the ID3v1 and ID3v2 tags of 3 files?");
  }
  EXPECT_EQ(Text(1, core::colID3), "V1V2");
  EXPECT_EQ(form_.ProgressBar2->value(), 0);
  {
    Answers answers({QMessageBox::Yes});
    testing_support::Click(form_, form_.Button4);
    EXPECT_EQ(answers.seen.size(), 1u);
  }
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(Text(r, core::colID3), "") << r;
  // With both tags removed, 1.mp3 is byte for byte the tone audio alone.
  EXPECT_EQ(ReadFile(Root() + "/1.mp3"), ToneAudio());
  EXPECT_EQ(form_.ProgressBar2->value(), 100);
  {
    Answers answers({QMessageBox::Yes, QMessageBox::Ok});
    testing_support::Trigger(form_, form_.Undo1);
    ASSERT_EQ(answers.seen.size(), 2u);
    // The batch holds 2 files, not the 3 the question named: 3.mp3 had no tag to remove, so the
    // Remove left it as it was.
    EXPECT_EQ(answers.seen[1].text, "Undone: Remove of 2 files (2 files taken back).");
  }
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(Text(1, core::colID3), "V1V2");
}

TEST_F(BatchWindow, ClearPasteAndRestoreWorkOnTheCheckedColumns) {
  form_.CheckBox5->setChecked(true);   // Clear: Artist
  form_.CheckBox11->setChecked(true);  // Clear: Comment
  {
    Answers answers({QMessageBox::Yes});
    testing_support::Click(form_, form_.Button5);
    ASSERT_EQ(answers.seen.size(), 1u);
    ExpectQuestion(answers.seen[0], "Clear ID3 TAG Data?",
                   "Clear the Artist and Comment cells of 3 rows?");
  }
  EXPECT_EQ(Text(1, core::colArtist), "");
  EXPECT_EQ(Text(2, core::colArtist), "");
  // Only the checked columns are cleared: Title keeps "a".
  EXPECT_EQ(Text(1, core::colTitle), "a");
  EXPECT_EQ(form_.ProgressBar3->value(), 100);

  form_.CheckBox22->setChecked(true);  // Paste: Album
  form_.CheckBox25->setChecked(true);  // Paste: Track
  // Japanese and an emoji: the pasted text reaches the cells as UTF-8, whole.
  const char* pasted = "\xe6\x9d\xb1\xe4\xba\xac\xe3\x81\xae\xe5\xa4\x9c \xf0\x9f\x8e\xb5";
  form_.Edit2->setText(QString::fromUtf8(pasted));
  {
    Answers answers({});
    testing_support::Click(form_, form_.Button7);
    EXPECT_TRUE(answers.seen.empty());
  }
  // Cell counts rows from 1 like Text and gives the stored UTF-8 bytes, compared here with the
  // literal byte for byte.
  EXPECT_EQ(form_.TrackList().Cell(core::colAlbum, 3), pasted);
  EXPECT_EQ(form_.TrackList().Cell(core::colTrack, 1), pasted);
  EXPECT_EQ(Text(3, core::colTrack), QString::fromUtf8(pasted));
  EXPECT_EQ(form_.ProgressBar5->value(), 100);

  // An edited file name, so that Restore with Paths checked has something to put back.
  Type(2, core::colFilename, "edited.mp3");
  form_.CheckBox12->setChecked(true);  // Restore: Artist
  form_.CheckBox19->setChecked(true);  // Restore: Paths
  {
    Answers answers({QMessageBox::No});
    testing_support::Click(form_, form_.Button6);
    ASSERT_EQ(answers.seen.size(), 1u);
    // The Paths box stands for three columns, ID3, Path and Filename, as the question names them.
    ExpectQuestion(answers.seen[0], "Restore ID3 TAG Data?",
                   "Restore the Artist, ID3, Path and Filename cells of 3 rows to what the last "
                   "Search read from the files?");
  }
  // After No the cleared Artist is still empty and the Restore bar stays at 0.
  EXPECT_EQ(Text(1, core::colArtist), "");
  EXPECT_EQ(form_.ProgressBar4->value(), 0);
  {
    Answers answers({QMessageBox::Yes});
    testing_support::Click(form_, form_.Button6);
  }
  EXPECT_EQ(Text(1, core::colArtist), "Art");
  EXPECT_EQ(Text(2, core::colArtist), "Bob");
  EXPECT_EQ(Text(2, core::colFilename), "2.mp3");
  // Comment was cleared but not checked for Restore, so it stays empty; the pasted Track stays
  // too, Restore touching only its checked columns.
  EXPECT_EQ(Text(1, core::colComment), "");  // not restored
  EXPECT_EQ(Text(3, core::colTrack), QString::fromUtf8(pasted));
  EXPECT_EQ(form_.ProgressBar4->value(), 100);
}

TEST_F(BatchWindow, RunRenamesAndCopiesByTheChosenItemsAfterThePlanAndRescans) {
  form_.ComboBox2->setCurrentIndex(2);  // <File#.mp3>
  {
    Answers answers({QMessageBox::Yes});
    testing_support::Click(
        form_, form_.Button8);  // the copy list still shows "Copy Method": nothing happens
    EXPECT_TRUE(answers.seen.empty());
    form_.ComboBox1->setCurrentIndex(0);  // Copying disabled
    answers.cancelPlans = true;           // Cancel in the plan: nothing is touched
    testing_support::Click(form_, form_.Button8);
    ASSERT_EQ(answers.seen.size(), 1u);
    ExpectQuestion(answers.seen[0], "Rename files as <File#.mp3>",
                   "Start rename files as <File#.mp3>");
    ASSERT_EQ(answers.plans.size(), 1u);
    EXPECT_EQ(answers.plans[0].caption, "Rename files as <File#.mp3>");
    ASSERT_EQ(answers.plans[0].rows.size(), 3u);
    // The plan row of 2.mp3: its path, the name <File#.mp3> gives it, 00002.mp3, and the state.
    EXPECT_EQ(answers.plans[0].rows[1],
              (QStringList{QString::fromStdString(Root() + "/2.mp3"),
                           QString::fromStdString(Root() + "/00002.mp3"), "will rename"}));
  }
  EXPECT_EQ(testing_support::EntriesUnder(Root()),
            (std::set<std::string>{"1.mp3", "2.mp3", "3.mp3"}));
  {
    Answers answers({QMessageBox::Yes});
    testing_support::Click(form_, form_.Button8);
    EXPECT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.plans.size(), 1u);
  }
  // With Run, every file takes the numbered name its plan row showed.
  EXPECT_EQ(testing_support::EntriesUnder(Root()),
            (std::set<std::string>{"00001.mp3", "00002.mp3", "00003.mp3"}));
  EXPECT_EQ(form_.ProgressBar6->value(), 100);
  // The grid was scanned again: it lists the new names, so a following Update finds its files.
  EXPECT_EQ(Text(1, core::colFilename), "00001.mp3");
  EXPECT_EQ(Text(3, core::colFilename), "00003.mp3");

  form_.ComboBox1->setCurrentIndex(2);  // <Artist Folder/Artist-Title.mp3>
  {
    Answers answers({QMessageBox::Yes});
    testing_support::Click(form_, form_.Button8);
    ASSERT_EQ(answers.seen.size(), 1u);
    ExpectQuestion(answers.seen[0], "Copy files as <Artist Folder/Artist-Title.mp3>",
                   "Start copy files as <Artist Folder/Artist-Title.mp3>");
    ASSERT_EQ(answers.plans.size(), 1u);
    // Row 3 has no artist or title, so its copy goes to the folder and name used for an empty
    // artist and title, with 3 in the name.
    EXPECT_EQ(answers.plans[0].rows[2][1],
              QString::fromStdString(Root() + "/NoArtistNameFolder/UntitledFile_3.mp3"));
    EXPECT_EQ(answers.plans[0].rows[2][2], "will copy");
  }
  EXPECT_TRUE(std::filesystem::exists(Root() + "/Art/Art - a.mp3"));
  EXPECT_TRUE(std::filesystem::exists(Root() + "/Bob/Bob - b.mp3"));
  EXPECT_TRUE(std::filesystem::exists(Root() + "/NoArtistNameFolder/UntitledFile_3.mp3"));
  // Copies are made beside the originals and the folder is searched again, so the three copies
  // join the three renamed files: 6 found.
  EXPECT_EQ(form_.TrackList().FoundCount(), 6);
  EXPECT_EQ(form_.Label5->text(), "6 mp3 files");
}

TEST_F(BatchWindow, WhatCopyAndRenameCouldNotDoIsReportedAndTheRestIsDone) {
  Type(2, core::colArtist, "1.mp3");    // a file holds the artist folder's name
  form_.ComboBox1->setCurrentIndex(3);  // <Artist Folder/Title.mp3>
  {
    Answers answers({QMessageBox::Yes, QMessageBox::Ok});
    testing_support::Click(form_, form_.Button8);
    ASSERT_EQ(answers.plans.size(), 1u);
    // The clash is known when the plan is made: row 2's artist folder would be at the path of the
    // existing file 1.mp3.
    EXPECT_EQ(answers.plans[0].rows[1][2], "clash with an existing file");
    ASSERT_EQ(answers.seen.size(), 2u);
    // The second box, after the Yes to the question, is the report: one line per file not copied,
    // naming source, target and reason.
    EXPECT_EQ(answers.seen[1].text,
              QString::fromStdString("Copy: 1 file was not copied:\n" + Root() +
                                     "/2.mp3: not copied to " + Root() +
                                     "/1.mp3/b.mp3: clash with an existing file"));
    EXPECT_EQ(answers.seen[1].caption, "Tessaline v.1.0.");
    EXPECT_EQ(answers.seen[1].icon, QMessageBox::Critical);
    EXPECT_EQ(answers.seen[1].buttons, QMessageBox::Ok);
  }
  // Rows 1 and 3 were copied all the same.
  EXPECT_EQ(testing_support::EntriesUnder(Root()),
            (std::set<std::string>{"1.mp3", "2.mp3", "3.mp3", "Art", "Art/a.mp3",
                                   "NoArtistNameFolder", "NoArtistNameFolder/UntitledFile_3.mp3"}));
  // One row's failure does not stop the batch: the bar still ends at 100, and 3 files plus 2
  // copies give 5 found.
  EXPECT_EQ(form_.ProgressBar6->value(), 100);
  EXPECT_TRUE(form_.isVisible());
  EXPECT_EQ(form_.Label5->text(), "5 mp3 files");
}

TEST_F(BatchWindow, UndoGivesAnUpdateBackByteForByteAfterYesAndRescans) {
  EXPECT_EQ(form_.Undo1->text(), "&Undo");
  EXPECT_FALSE(form_.Undo1->isEnabled());
  const auto before = Files();
  EditAndUpdate();
  const auto updated = Files();
  ASSERT_NE(updated, before);
  // The Undo item names the last batch and how many files it covers.
  EXPECT_EQ(form_.Undo1->text(), "&Undo Update of 3 files");
  ASSERT_TRUE(form_.Undo1->isEnabled());
  {
    Answers answers({QMessageBox::No});
    testing_support::Trigger(form_, form_.Undo1);
    ASSERT_EQ(answers.seen.size(), 1u);
    ExpectQuestion(answers.seen[0], "Undo",
                   "Undo Update of 3 files? The files get back the tags and names they had "
                   "before it.");
  }
  // No leaves the updated files as they are and the batch still undoable.
  EXPECT_EQ(Files(), updated);
  EXPECT_TRUE(form_.Undo1->isEnabled());
  {
    Answers answers({QMessageBox::Yes, QMessageBox::Ok});
    testing_support::Trigger(form_, form_.Undo1);
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[1].text, "Undone: Update of 3 files (3 files taken back).");
    EXPECT_EQ(answers.seen[1].caption, "Tessaline v.1.0.");
    EXPECT_EQ(answers.seen[1].icon, QMessageBox::Information);
    EXPECT_EQ(answers.seen[1].buttons, QMessageBox::Ok);
  }
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(Text(1, core::colTitle), "a");
  EXPECT_EQ(Text(3, core::colArtist), "");
  // The rescan after the undo shows each file's tags as before the Update: V1V2, V1 and none.
  EXPECT_EQ(Text(1, core::colID3), "V1V2");
  EXPECT_EQ(Text(2, core::colID3), "V1");
  EXPECT_EQ(Text(3, core::colID3), "");
  EXPECT_EQ(form_.Undo1->text(), "&Undo");
  EXPECT_FALSE(form_.Undo1->isEnabled());
}

TEST_F(BatchWindow, UndoLeavesFilesChangedSinceAndWarnsNamingTheFirstTwenty) {
  // 22 more files, 25 in all, so that more files are left than the report names one by one.
  for (int i = 4; i <= 25; ++i)
    WriteMp3(Root() + "/" + std::to_string(i) + ".mp3", "Art", "t" + std::to_string(i));
  testing_support::Click(form_, form_.Button1);
  ASSERT_EQ(form_.TrackList().FoundCount(), 25);
  const auto before = Files();
  // A new comment in the ID3v2 tag of every file: one edit each.
  form_.CheckBox26->setChecked(true);
  form_.Edit2->setText("new comment");
  testing_support::Click(form_, form_.Button7);
  form_.CheckBox2->setChecked(true);
  testing_support::Click(form_, form_.Button3);
  // Another program rewrites 22 of them: files 4 to 25.
  for (int i = 4; i <= 25; ++i) WriteMp3(Root() + "/" + std::to_string(i) + ".mp3", "X", "y");
  const auto changed = Files();
  // File 1 was changed by the Update, so the undo has a real edit to take back in it.
  ASSERT_NE(changed.at(Root() + "/1.mp3"), before.at(Root() + "/1.mp3"));
  Answers answers({QMessageBox::Yes, QMessageBox::Ok});
  testing_support::Trigger(form_, form_.Undo1);
  ASSERT_EQ(answers.seen.size(), 2u);
  EXPECT_EQ(answers.seen[1].icon, QMessageBox::Warning);
  const QStringList lines = answers.seen[1].text.split('\n');
  // 23 lines: the summary, the count line, 20 named files and one line for the remaining 2.
  ASSERT_EQ(lines.size(), 23) << answers.seen[1].text.toStdString();
  // The batch still counts its 25 files, but only the 3 unchanged since could be taken back.
  EXPECT_EQ(lines[0], "Undone: Update of 25 files (3 files taken back).");
  EXPECT_EQ(lines[1], "22 files were left as they are:");
  for (int i = 2; i < 22; ++i)
    EXPECT_TRUE(lines[i].endsWith(".mp3: changed since the batch; left as it is"))
        << lines[i].toStdString();
  EXPECT_EQ(lines[22], "... and 2 more.");
  for (const auto& [name, bytes] : Files()) {
    const std::string base = name.substr(name.rfind('/') + 1);
    // Files 1 to 3 get back their bytes from before the batch; every other file keeps what the
    // other program wrote.
    const bool left = base != "1.mp3" && base != "2.mp3" && base != "3.mp3";
    EXPECT_EQ(bytes, left ? changed.at(name) : before.at(name)) << name;
  }
  // The grid was read again after the undo: row 1's comment is empty once more.
  EXPECT_EQ(form_.TrackList().Cell(core::colComment, 1), "");
  // The batch is done with, though 22 of its files were left, so nothing remains to undo.
  EXPECT_FALSE(form_.Undo1->isEnabled());
}

TEST_F(BatchWindow, TheUndoItemNamesTheBatchAnUndoTakesBackNow) {
  // A Remove answered No changes nothing: still nothing to undo.
  form_.CheckBox3->setChecked(true);
  {
    Answers answers({QMessageBox::No});
    testing_support::Click(form_, form_.Button4);
  }
  EXPECT_FALSE(form_.Undo1->isEnabled());
  EditAndUpdate();
  {
    Answers answers({QMessageBox::Yes});
    testing_support::Click(form_, form_.Button4);
  }
  EXPECT_EQ(form_.Undo1->text(), "&Undo Remove of 3 files");
  // Taken back behind the window's back, as the command line would: the menu names the batch
  // before it when it opens.
  ASSERT_EQ(core::UndoLast(core::StateFolder()).outcome, core::TUndoReport::TOutcome::Undone);
  // Opening and closing the menu at once is enough for the item to be renamed after the batch now
  // last.
  form_.EditMenu1->popup(QPoint(0, 0));
  form_.EditMenu1->hide();
  EXPECT_EQ(form_.Undo1->text(), "&Undo Update of 3 files");
  EXPECT_TRUE(form_.Undo1->isEnabled());
  // The path field names no folder: the undo does not search it.
  form_.Edit1->setText("");
  {
    Answers answers({QMessageBox::Yes, QMessageBox::Ok});
    testing_support::Trigger(form_, form_.Undo1);
    EXPECT_EQ(answers.seen.size(), 2u);
  }
  // With the path field empty no rescan followed, so the grid still shows the cell as edited
  // before the Update.
  EXPECT_EQ(Text(1, core::colTitle), "New title");
  // Both batches are taken back: nothing is left to undo.
  EXPECT_FALSE(form_.Undo1->isEnabled());
}

TEST_F(BatchWindow, CtrlZUndoesTheBatchButInACellEditorItsTyping) {
  EditAndUpdate();
  form_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  const QModelIndex cell = form_.GridModel().index(1, core::colTitle - 1);
  form_.StringGrid1->setFocus();
  form_.StringGrid1->setCurrentIndex(cell);
  QTest::keyClick(form_.StringGrid1, Qt::Key_Q);  // starts the cell's editor
  auto* editor = qobject_cast<QLineEdit*>(form_.StringGrid1->indexWidget(cell));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->hasFocus());
  QTest::keyClicks(editor, "rs");
  const QString typed = editor->text();
  {
    Answers answers({QMessageBox::No});
    // Inside the editor Ctrl+Z undoes its typing: no Undo question opens, as the empty `seen`
    // shows.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    testing_support::WaitForCommand(form_);
    EXPECT_TRUE(answers.seen.empty());
  }
  EXPECT_NE(editor->text(), typed);
  // Escape closes the editor and gives focus back to the grid, where Ctrl+Z reaches the window's
  // Undo.
  QTest::keyClick(editor, Qt::Key_Escape);
  ASSERT_TRUE(form_.StringGrid1->hasFocus());
  {
    Answers answers({QMessageBox::No});
    QTest::keyClick(form_.StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    testing_support::WaitForCommand(form_);
    ASSERT_EQ(answers.seen.size(), 1u);
    // Answered No, so the batch stays undoable.
    EXPECT_EQ(answers.seen[0].caption, "Undo");
  }
  EXPECT_TRUE(form_.Undo1->isEnabled());
}

namespace {

// The Title cell of row 1.
QString FirstTitle(TForm1& form) {
  // The model counts rows and columns from 0, core::colTitle from 1.
  return form.GridModel().index(0, core::colTitle - 1).data().toString();
}

}  // namespace

TEST(OptionsMenu, TheCodePageIsKeptRescansAndConvertsTheTagsAfterThePlan) {
  testing_support::ScopedStateFolder state;
  TempDir dir;
  const auto& cyrillic = testing_support::LegacyTexts()[0];
  const QString text = QString::fromStdString(cyrillic.text);
  const std::string file = dir / "a.mp3";
  // An ID3v2.3 tag whose text frames hold bytes of a legacy code page, followed by the tone audio.
  const std::string original = testing_support::LegacyID3v23Tag(cyrillic) + ToneAudio();
  testing_support::WriteFile(file, original);
  // Removing the kept page makes the first window start on its default, whatever an earlier run
  // stored.
  QSettings(QStringLiteral("Tessaline"), QStringLiteral("tessaline")).remove("text/codepage");
  {
    TForm1 form;
    form.show();
    // Every page, named with its language; Windows-1252 until one is chosen.
    const QList<QAction*> pages = form.CodePages1->actions();
    ASSERT_EQ(pages.size(), 14);
    // Each entry shows the page's number, then its language.
    EXPECT_EQ(pages[1]->text(), "1251  Cyrillic");
    EXPECT_EQ(pages[10]->text(), "932  Japanese (Shift_JIS)");
    EXPECT_TRUE(pages[2]->isChecked());
    form.Edit1->setText(QString::fromStdString(dir.path()));
    testing_support::Click(form, form.Button1);
    // Under the default page the legacy bytes decode to characters other than the text.
    EXPECT_NE(FirstTitle(form), text);

    // Choosing a page rescans the folder and keeps the choice.
    testing_support::Trigger(form, pages[1]);
    EXPECT_TRUE(pages[1]->isChecked());
    EXPECT_EQ(FirstTitle(form), text);
    // The choice is stored under text/codepage as the page's number.
    EXPECT_EQ(QSettings(QStringLiteral("Tessaline"), QStringLiteral("tessaline"))
                  .value("text/codepage")
                  .toString(),
              "1251");

    // The plan names the frames; Cancel writes nothing, Run converts them.
    {
      Answers answers({});
      answers.cancelPlans = true;
      testing_support::Trigger(form, form.ConvertTags1);
      ASSERT_EQ(answers.plans.size(), 1u);
      EXPECT_EQ(answers.plans[0].caption, "Convert Tags to Unicode");
      ASSERT_EQ(answers.plans[0].rows.size(), 1u);
      // The plan lists, in one string, the ids of the frames that hold legacy text.
      EXPECT_EQ(answers.plans[0].rows[0],
                (QStringList{QString::fromStdString(file), "TIT2 TPE1 COMM", "will convert"}));
    }
    EXPECT_EQ(ReadFile(file), original);
    {
      Answers answers({});
      testing_support::Trigger(form, form.ConvertTags1);
      EXPECT_EQ(answers.plans.size(), 1u);
    }
    const std::string converted = ReadFile(file);
    EXPECT_NE(converted, original);
    // The converted tag holds the text as UTF-16 with a byte-order mark, the Unicode form a 2.3
    // tag takes.
    EXPECT_NE(converted.find(testing_support::Utf16WithBom(cyrillic.text)), std::string::npos);
    // After the conversion the title reads the same as before it.
    EXPECT_EQ(FirstTitle(form), text);

    // Edit > Undo takes the conversion back.
    {
      Answers answers({QMessageBox::Yes});
      testing_support::Trigger(form, form.Undo1);
    }
    EXPECT_EQ(ReadFile(file), original);
  }
  // The next window starts with the page kept.
  TForm1 again;
  // A new window reads the kept page at start, with no menu choice.
  EXPECT_EQ(again.TrackList().CodePage().Number(), 1251);
  EXPECT_TRUE(again.CodePages1->actions()[1]->isChecked());
}
