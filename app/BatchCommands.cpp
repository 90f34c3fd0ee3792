// The batch command handlers of the main window: each reads its check boxes, lists and fields
// and hands them to the core, which asks its questions and moves its progress bar through the
// window.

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
  // Update, Remove and Copy&Rename may leave a new batch to undo, however they end.
  connect(Button3, &QPushButton::clicked, this, [this] {
    Run([this] { Button3Click(); });
    RefreshUndoItem();
  });
  connect(Button4, &QPushButton::clicked, this, [this] {
    Run([this] { Button4Click(); });
    RefreshUndoItem();
  });
  connect(Button5, &QPushButton::clicked, this, [this] { Run([this] { Button5Click(); }); });
  connect(Button6, &QPushButton::clicked, this, [this] { Run([this] { Button6Click(); }); });
  connect(Button7, &QPushButton::clicked, this, [this] { Run([this] { Button7Click(); }); });
  connect(Button8, &QPushButton::clicked, this, [this] {
    Run([this] { Button8Click(); });
    RefreshUndoItem();
  });
}

void TForm1::Button3Click() {
  core::TBatchCommands(track_list_, *this, scan_)
      .Update({.ID3v1 = CheckBox1->isChecked(), .ID3v2 = CheckBox2->isChecked()});
}

void TForm1::Button4Click() {
  core::TBatchCommands(track_list_, *this, scan_)
      .Remove({.ID3v1 = CheckBox3->isChecked(), .ID3v2 = CheckBox4->isChecked()});
}

void TForm1::Button5Click() {
  core::TBatchCommands(track_list_, *this, scan_)
      .Clear(CheckedColumns(
          {CheckBox5, CheckBox6, CheckBox7, CheckBox8, CheckBox9, CheckBox10, CheckBox11}));
}

void TForm1::Button6Click() {
  core::TColumnSet columns = CheckedColumns(
      {CheckBox12, CheckBox13, CheckBox14, CheckBox15, CheckBox16, CheckBox17, CheckBox18});
  if (CheckBox19->isChecked()) columns |= core::PathColumns;
  core::TBatchCommands(track_list_, *this, scan_).Restore(columns);
}

void TForm1::Button7Click() {
  // Edit2 holds tag text: it goes into the cells as UTF-8.
  core::TBatchCommands(track_list_, *this, scan_)
      .PasteToAll(CheckedColumns({CheckBox20, CheckBox21, CheckBox22, CheckBox23, CheckBox24,
                                  CheckBox25, CheckBox26}),
                  Edit2->text().toStdString());
}

void TForm1::Button8Click() {
  // The grid lists the files as they now are, copies and new names included, as after Update.
  if (core::TCopyRename(track_list_, *this)
          .Run(ComboBox1->currentIndex(), ComboBox2->currentIndex(), PathText()))
    scan_.Search();
}

bool TForm1::ShowPlan(const std::string& caption, const std::vector<core::TPlanRow>& plan) {
  ShowLabels();  // the dialog's modal loop repaints the window
  return ShowPlanDialog(this, caption, plan);
}
