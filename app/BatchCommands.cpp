// The batch command handlers of the main window: each reads its check boxes, lists and fields
// and hands them to the core on the worker thread (RunInBackground), which asks its questions
// and moves its progress bar through the window.

#include <initializer_list>

#include "app/PlanDialog.h"
#include "app/Unit1.h"
#include "core/BatchCommands.h"
#include "core/CopyRename.h"

namespace {

// The tag columns Artist to Comment whose check boxes, given in that order, are checked.
core::TColumnSet CheckedColumns(std::initializer_list<const QCheckBox*> boxes) {
  core::TColumnSet columns;
  std::size_t column = core::colArtist;
  for (const QCheckBox* box : boxes) columns.set(column++, box->isChecked());
  return columns;
}

}  // namespace

void TForm1::ConnectBatchCommands() {
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
  connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
  connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
}

// Update, Remove and Copy&Rename may leave a new batch to undo, however they end: the Undo item
// names it once they have.

void TForm1::Button3Click() {
  const core::TTagKinds tags{.ID3v1 = CheckBox1->isChecked(), .ID3v2 = CheckBox2->isChecked()};
  RunInBackground(
      Button3, [this, tags] { core::TBatchCommands(track_list_, *this, scan_).Update(tags); },
      [this] { RefreshUndoItem(); });
}

void TForm1::Button4Click() {
  const core::TTagKinds tags{.ID3v1 = CheckBox3->isChecked(), .ID3v2 = CheckBox4->isChecked()};
  RunInBackground(
      Button4, [this, tags] { core::TBatchCommands(track_list_, *this, scan_).Remove(tags); },
      [this] { RefreshUndoItem(); });
}

void TForm1::Button5Click() {
  const core::TColumnSet columns = CheckedColumns(
      {CheckBox5, CheckBox6, CheckBox7, CheckBox8, CheckBox9, CheckBox10, CheckBox11});
  RunInBackground(
      Button5, [this, columns] { core::TBatchCommands(track_list_, *this, scan_).Clear(columns); });
}

void TForm1::Button6Click() {
  core::TColumnSet columns = CheckedColumns(
      {CheckBox12, CheckBox13, CheckBox14, CheckBox15, CheckBox16, CheckBox17, CheckBox18});
  if (CheckBox19->isChecked()) columns |= core::PathColumns;
  RunInBackground(Button6, [this, columns] {
    core::TBatchCommands(track_list_, *this, scan_).Restore(columns);
  });
}

void TForm1::Button7Click() {
  const core::TColumnSet columns = CheckedColumns(
      {CheckBox20, CheckBox21, CheckBox22, CheckBox23, CheckBox24, CheckBox25, CheckBox26});
  // Edit2 holds tag text: it goes into the cells as UTF-8.
  const std::string text = Edit2->text().toStdString();
  RunInBackground(Button7, [this, columns, text] {
    core::TBatchCommands(track_list_, *this, scan_).PasteToAll(columns, text);
  });
}

void TForm1::Button8Click() {
  const int copy = ComboBox1->currentIndex(), rename = ComboBox2->currentIndex();
  const std::string path = PathText();
  // The grid lists the files as they now are, copies and new names included, as after Update.
  RunInBackground(
      Button8,
      [this, copy, rename, path] {
        if (core::TCopyRename(track_list_, *this).Run(copy, rename, path)) scan_.Search();
      },
      [this] { RefreshUndoItem(); });
}

bool TForm1::ShowPlan(const std::string& caption, const std::vector<core::TPlanRow>& plan) {
  // Asked from the worker: the dialog opens on the window's thread while the worker waits; a
  // window closing answers Cancel.
  if (OnWorker())
    return AnswerOnWindow(core::TAnswer::No, [this, caption, plan] {
             return ShowPlan(caption, plan) ? core::TAnswer::Yes : core::TAnswer::No;
           }) == core::TAnswer::Yes;
  ShowLabels();  // the dialog's modal loop repaints the window
  return ShowPlanDialog(this, caption, plan);
}
