// The window while a command runs on its worker: input to the grid, the path field and the
// command buttons is refused from the start, the starting button reads "Stop" (once the command
// has run a moment) and, like Esc, stops the command after the file in hand; the status line counts
// and then tells what was done; questions are asked on the window's thread while the worker waits;
// closing asks first.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "BatchFixtures.h"
#include "WindowDriver.h"
#include "app/Unit1.h"
#include "core/Undo.h"

using testing_support::AudioOf;
using testing_support::Click;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::ToneAudio;
using testing_support::WaitForCommand;
using testing_support::WriteMp3;

namespace {

// Answers every box that opens while it lives with `button`, recording its text, whether the
// command was still running then, and the thread the box was shown on.
class Answerer {
 public:
  explicit Answerer(TForm1& form, QMessageBox::StandardButton button = QMessageBox::Ok)
      : form_(form), button_(button) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(5);
  }
  struct Seen {
    QString text;
    bool busy;
    bool on_window_thread;
  };
  std::vector<Seen> seen;

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    seen.push_back(
        {box->text(), form_.Busy(), box->thread() == QApplication::instance()->thread()});
    QAbstractButton* button = box->button(button_);
    (button ? button : box->defaultButton())->click();
  }
  TForm1& form_;
  QMessageBox::StandardButton button_;
  QTimer timer_;
};

class Background : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir(Root().c_str(), 0755), 0); }
  std::string Root() const { return dir_ / "music"; }
  // `n` tagged files "<i>.mp3", titled "t<i>".
  void MakeFiles(int n) {
    for (int i = 1; i <= n; ++i)
      WriteMp3(Root() + "/" + std::to_string(i) + ".mp3", "Art", "t" + std::to_string(i));
  }
  // Makes the scan take `delay` per file, through the search component's found-file event as
  // the window routes it.
  void SlowScan(std::chrono::milliseconds delay) {
    form_.EasyFileSearch1().SetOnFileFound([this, delay](const TFileInformations& found) {
      std::this_thread::sleep_for(delay);
      form_.EasyFileSearch1FileFound(found);
    });
  }
  void Search() {
    form_.Edit1->setText(QString::fromStdString(Root()));
    Click(form_, form_.Button1);
  }
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Root()))
      if (e.is_regular_file()) files[e.path().string()] = ReadFile(e.path().string());
    return files;
  }
  // Waits, the window's loop running, until `ready`.
  template <typename Ready>
  bool Until(Ready ready) {
    return QTest::qWaitFor(ready, 60000);
  }
  // The controls a running command disables; the grid is locked instead.
  std::vector<QWidget*> Inputs() const {
    return {form_.Edit1,   form_.Button1, form_.Button2, form_.Button3, form_.Button4,
            form_.Button5, form_.Button6, form_.Button7, form_.Button8, form_.Button9};
  }

  TempDir dir_;
  testing_support::ScopedStateFolder state_;  // the batches run here are this test's alone
  TForm1 form_;
};

}  // namespace

TEST_F(Background, ASearchShowsRowsAsFoundRefusesInputAndStopsOnEsc) {
  MakeFiles(400);
  form_.show();
  SlowScan(std::chrono::milliseconds(5));
  form_.Edit1->setText(QString::fromStdString(Root()));
  form_.Button1->click();
  ASSERT_TRUE(form_.Busy());
  EXPECT_FALSE(form_.Undo1->isEnabled());
  EXPECT_TRUE(form_.StringGrid1->Locked());
  // Clicks and typing go nowhere from the start, now or later, before the window looks busy.
  EXPECT_EQ(form_.Button1->text(), "Search");
  QTest::keyClicks(form_.Edit1, "xyz");
  QTest::mouseClick(form_.Button3, Qt::LeftButton);
  QTest::keyClick(form_.Button4, Qt::Key_Space);
  EXPECT_EQ(form_.Edit1->text(), QString::fromStdString(Root()));
  // A command that runs on greys those controls, and its button reads "Stop".
  ASSERT_TRUE(Until([&] { return form_.Button1->text() == "Stop"; }));
  EXPECT_TRUE(form_.Button1->isEnabled());
  for (QWidget* w : Inputs()) {
    if (w != form_.Button1) {
      EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    }
  }
  // The grid and the status line grow while the walk goes on.
  ASSERT_TRUE(Until([&] { return form_.GridModel().rowCount() >= 60; }));
  EXPECT_TRUE(form_.Busy());
  EXPECT_TRUE(form_.StatusLine1->text().endsWith(" files found"))
      << form_.StatusLine1->text().toStdString();
  // The locked grid takes no click, key or edit, but scrolls through the rows found so far.
  TStringGrid& grid = *form_.StringGrid1;
  const QModelIndex current = grid.currentIndex();
  const QPoint cell = grid.visualRect(grid.model()->index(2, 1)).center();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_F2);
  QTest::keyClick(&grid, Qt::Key_Delete);
  EXPECT_EQ(grid.currentIndex(), current);
  EXPECT_EQ(grid.indexWidget(grid.model()->index(2, 1)), nullptr);
  EXPECT_EQ(grid.indexWidget(current), nullptr);
  QTest::mouseClick(grid.findChild<QAbstractButton*>(), Qt::LeftButton);  // the corner: select all
  EXPECT_FALSE(grid.selectionModel()->isSelected(grid.model()->index(5, 5)));
  QWheelEvent wheel(QPointF(cell), grid.viewport()->mapToGlobal(QPointF(cell)), QPoint(),
                    QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid.viewport(), &wheel);
  EXPECT_GT(grid.verticalScrollBar()->value(), 0);

  QTest::keyClick(&form_, Qt::Key_Escape);
  ASSERT_TRUE(WaitForCommand(form_));
  const int found = form_.TrackList().FoundCount();
  EXPECT_LT(found, 400);
  EXPECT_EQ(form_.GridModel().rowCount(), found);
  EXPECT_EQ(form_.StatusLine1->text(),
            QString("Search stopped: %1 mp3 files found").arg(core::GroupedNumber(found).c_str()));
  EXPECT_EQ(form_.Button1->text(), "Search");
  for (QWidget* w : Inputs()) EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
  EXPECT_FALSE(form_.StringGrid1->Locked());
  // Nothing clicked during the command runs after it.
  QTest::qWait(100);
  EXPECT_FALSE(form_.Busy());
  EXPECT_EQ(form_.ProgressBar1->value(), 0);

  form_.EasyFileSearch1().SetOnFileFound(
      [this](const TFileInformations& found) { form_.EasyFileSearch1FileFound(found); });
  Search();
  EXPECT_EQ(form_.StatusLine1->text(), "Search: 400 mp3 files found");
}

TEST_F(Background, StopEndsAnUpdateWithEveryFileWholeAndTheBatchUndoable) {
  constexpr int kFiles = 3000;
  MakeFiles(kFiles);
  form_.show();
  Search();
  ASSERT_EQ(form_.TrackList().FoundCount(), kFiles);
  const auto before = Files();
  form_.CheckBox21->setChecked(true);  // Paste: Title
  form_.Edit2->setText("New title");
  Click(form_, form_.Button7);
  EXPECT_EQ(form_.StatusLine1->text(), "Paste To All: 3 000 rows changed");
  form_.CheckBox1->setChecked(true);
  form_.CheckBox2->setChecked(true);
  form_.Button3->click();
  ASSERT_TRUE(Until([&] { return form_.ProgressBar1->value() > 0 || !form_.Busy(); }));
  ASSERT_TRUE(form_.Busy()) << "the Update ended before it could be stopped";
  EXPECT_TRUE(form_.StatusLine1->text().contains(" of 3 000 files"))
      << form_.StatusLine1->text().toStdString();
  form_.Button3->click();
  form_.Button3->click();  // pressed twice: one stop all the same
  {
    Answerer reports(form_);  // the Update's messages, if any, are read and closed
    ASSERT_TRUE(WaitForCommand(form_));
    EXPECT_TRUE(reports.seen.empty());
  }
  EXPECT_EQ(form_.Button3->text(), "Update");
  const QString status = form_.StatusLine1->text();
  EXPECT_TRUE(status.startsWith("Stopped after ")) << status.toStdString();
  EXPECT_TRUE(status.contains(". Update: ")) << status.toStdString();

  // Every file is whole: updated in both tags, in its ID3v2 tag only (the ID3v2 tag comes
  // first) or not at all, its audio untouched; no temporary file is left.
  int updated = 0, both = 0;
  for (const auto& [name, bytes] : Files()) {
    EXPECT_EQ(AudioOf(bytes), ToneAudio()) << name;
    TID3v1 v1;
    TID3v2 v2;
    ASSERT_TRUE(v1.LoadTag(name) && v2.LoadTag(name)) << name;
    if (v2.Title == "New title") {
      ++updated;
      both += v1.Title == "New title";
    } else {
      EXPECT_EQ(bytes, before.at(name)) << name;
    }
  }
  EXPECT_LT(both, kFiles);
  EXPECT_TRUE(testing_support::LeftoversUnder(Root()).empty());
  // No rescan: the rows not reached keep their edits for the next Update.
  EXPECT_EQ(form_.TrackList().Cell(core::colTitle, kFiles), "New title");

  // The stopped batch is undone as any; one stopped before its first file changed nothing and
  // leaves nothing to undo.
  if (updated == 0) {
    EXPECT_FALSE(form_.Undo1->isEnabled());
    EXPECT_EQ(Files(), before);
    return;
  }
  ASSERT_TRUE(form_.Undo1->isEnabled());
  {
    Answerer answers(form_, QMessageBox::Yes);
    testing_support::Trigger(form_, form_.Undo1);
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_TRUE(answers.seen[1].text.startsWith(
        QString("Undone: Update of %1 file").arg(core::GroupedNumber(updated).c_str())))
        << answers.seen[1].text.toStdString();
  }
  EXPECT_EQ(Files(), before);
}

TEST_F(Background, QuestionsAreAskedOnTheWindowsThreadAndAStopAnswersThemNo) {
  MakeFiles(3);
  form_.show();
  Search();
  const auto before = Files();
  form_.CheckBox3->setChecked(true);  // Remove: ID3V1
  {
    // The question waits on the window's thread while the command waits on its worker; a Stop
    // meanwhile answers it No.
    bool asked = false, busy = false, on_window_thread = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || asked) return;
      asked = true;
      busy = form_.Busy();
      on_window_thread = box->thread() == QThread::currentThread();
      form_.StopCommand();
    });
    stopper.start(5);
    Click(form_, form_.Button4);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(on_window_thread);
  }
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(form_.StatusLine1->text(), "");
  {
    Answerer answers(form_, QMessageBox::Yes);
    Click(form_, form_.Button4);
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_TRUE(answers.seen[0].busy);
    EXPECT_TRUE(answers.seen[0].on_window_thread);
  }
  EXPECT_EQ(form_.StatusLine1->text(), "Remove: 3 files written");
  EXPECT_EQ(form_.GridModel().index(0, core::colID3 - 1).data().toString(), "V2");
}

TEST_F(Background, ClosingAsksToStopACommandAndToDiscardEditedRows) {
  MakeFiles(300);
  form_.show();
  SlowScan(std::chrono::milliseconds(5));
  form_.Edit1->setText(QString::fromStdString(Root()));
  form_.Button1->click();
  {
    Answerer no(form_, QMessageBox::No);
    form_.close();
    ASSERT_EQ(no.seen.size(), 1u);
    EXPECT_EQ(no.seen[0].text, "A command is running. Stop it and close the window?");
  }
  EXPECT_TRUE(form_.isVisible());
  EXPECT_TRUE(form_.Busy());
  {
    Answerer yes(form_, QMessageBox::Yes);
    form_.close();
    ASSERT_TRUE(WaitForCommand(form_));
    EXPECT_EQ(yes.seen.size(), 1u);
  }
  EXPECT_LT(form_.TrackList().FoundCount(), 300);
  EXPECT_FALSE(form_.isVisible());

  // Edited rows not written: the window asks before it lets them go.
  form_.show();
  ASSERT_TRUE(form_.GridModel().setData(form_.GridModel().index(0, core::colTitle - 1), "Edited",
                                        Qt::EditRole));
  {
    Answerer no(form_, QMessageBox::No);
    form_.close();
    ASSERT_EQ(no.seen.size(), 1u);
    EXPECT_EQ(no.seen[0].text,
              "Rows were edited and not written to their files. Close and discard the edits?");
  }
  EXPECT_TRUE(form_.isVisible());
  {
    Answerer yes(form_, QMessageBox::Yes);
    form_.close();
  }
  EXPECT_FALSE(form_.isVisible());
}
