// The main window's Edit menu: Undo takes back the newest batch kept in the state folder
// (Journal.h), the window's or the command line's, after a question naming it, reports what it
// did, and rescans the grid's folder.

#include <algorithm>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "core/Journal.h"
#include "core/Undo.h"
#include "platform/File.h"
#include "platform/Text.h"

namespace {

// The file lines an undo's report shows; the rest are counted.
constexpr std::size_t kShownFiles = 20;

// One message of UndoReportLines(report): its heading lines, then the first kShownFiles files.
std::string ReportText(const core::TUndoReport& report) {
  const std::vector<std::string> lines = core::UndoReportLines(report);
  const std::size_t head = std::min(lines.size(), std::size_t{report.left.empty() ? 1u : 2u});
  const std::size_t shown = std::min(lines.size(), head + kShownFiles);
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? "" : "\n") + lines[i];
  if (lines.size() > shown)
    text += "\n... and " + core::GroupedNumber(lines.size() - shown) + " more.";
  return text;
}

}  // namespace

void TForm1::CreateEditMenu() {
  EditMenu1 = MainMenu1->addMenu(QStringLiteral("&Edit"));
  Undo1 = EditMenu1->addAction(QStringLiteral("&Undo"));
  // The desktop's undo keys, Ctrl+Z first, for the whole window: a focused text field (a grid
  // cell's editor, the path field) takes them for its own typing first.
  Undo1->setShortcuts(QKeySequence::Undo);
  connect(EditMenu1, &QMenu::aboutToShow, this, &TForm1::RefreshUndoItem);
  // The undo and the scan after it run on the worker, as the batch commands do.
  connect(Undo1, &QAction::triggered, this, [this] {
    RunInBackground(
        nullptr, [this] { Undo1Click(); }, [this] { RefreshUndoItem(); });
  });
  RefreshUndoItem();
}

void TForm1::RefreshUndoItem() {
  core::TBatchRecord& batch = undo_batch_;
  if (!core::LastUndoable(core::StateFolder(), batch)) {
    Undo1->setText(QStringLiteral("&Undo"));
    Undo1->setEnabled(false);
    return;
  }
  QString label = QString::fromStdString(batch.Label());
  Undo1->setText(QStringLiteral("&Undo ") + label.replace(u'&', QStringLiteral("&&")));
  // Not while a command runs.
  Undo1->setEnabled(!Busy());
}

void TForm1::Undo1Click() {
  using TOutcome = core::TUndoReport::TOutcome;
  const std::string folder = core::StateFolder();
  core::TBatchRecord batch;
  // Another program may have taken the last batch back since the item was named.
  if (!core::LastUndoable(folder, batch)) {
    ShowMessage(ReportText(core::TUndoReport{}), core::AppTitle, false, QMessageBox::Information);
    return;
  }
  if (MessageBox(
          "Undo " + batch.Label() + "? The files get back the tags and names they had before it.",
          "Undo", core::TButtons::YesNo, core::TIcon::None) != core::TAnswer::Yes)
    return;
  // Only the batch the question named: one that ended since is not undone unasked.
  const core::TUndoReport report = core::UndoLast(folder, batch.journal);
  const bool whole = (report.outcome == TOutcome::Undone || report.outcome == TOutcome::Nothing) &&
                     report.left.empty();
  ShowMessage(ReportText(report), core::AppTitle, false,
              whole ? QMessageBox::Information : QMessageBox::Warning);
  // As Update ends: the grid shows what the files now hold. A path field that names no folder
  // (cleared, or a folder the undo removed) is left alone rather than answered with a message.
  const bool touched = report.outcome == TOutcome::Undone || report.outcome == TOutcome::Stopped;
  if (touched && platform::DirectoryExists(platform::Trim(PathText()))) scan_.Search();
}
