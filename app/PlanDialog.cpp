/*
 * Shows a copy or rename plan in a modal dialog: a summary line counted from the plan, and a
 * read-only table whose model reads the caller's plan vector directly. Run or Cancel ends the
 * dialog. The table and its model belong to the dialog, so they are gone before ShowPlanDialog
 * returns.
 */
#include "app/PlanDialog.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The plan as a read-only table: one row per plan row, its texts made when first shown.
class TPlanModel : public QAbstractTableModel {
 public:
  // Keeps a reference, not a copy. The plan only has to outlive the dialog, and the dialog is
  // modal and local to ShowPlanDialog.
  explicit TPlanModel(const std::vector<core::TPlanRow>& plan, QObject* parent)
      : QAbstractTableModel(parent), plan_(plan) {}

  // A flat table: only the invalid root parent has rows.
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(plan_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 3;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    const core::TPlanRow& p = plan_[static_cast<std::size_t>(index.row())];
    // A failed row is red in every column. Display and tooltip give the same text, so hovering
    // shows a cut-off name whole.
    if (role == Qt::ForegroundRole && p.Failed()) return QBrush(Qt::red);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
      case 0:
        return QString::fromLocal8Bit(p.from);
      case 1:
        return QString::fromLocal8Bit(p.to);
      default:
        return QString::fromStdString(core::StateText(p));
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    // Row headers show the row's own number (p.row), not its position in the plan.
    if (orientation == Qt::Vertical) return plan_[static_cast<std::size_t>(section)].row;
    // Indexed by section directly, which is safe because columnCount is fixed at 3.
    static const char* const kTitles[] = {"File", "New name", "What happens"};
    return QString(kTitles[section]);
  }

 private:
  const std::vector<core::TPlanRow>& plan_;
};

// "3 to copy, 1 skipped, 2 clashes"
QString Summary(const std::vector<core::TPlanRow>& plan) {
  // Each row falls in exactly one count, with failure checked before Skip. The verb, however,
  // comes from every row: copy if any row is Copy, else convert if any is Recode, else rename. For
  // example, 3 Copy, 1 Skip and 2 failed rows give "3 to copy, 1 skipped, 2 clashes (left as they
  // are)".
  std::size_t doing = 0, skipped = 0, clashes = 0;
  bool copy = false, recode = false;
  for (const core::TPlanRow& p : plan) {
    if (p.Failed())
      ++clashes;
    else if (p.state == core::TPlanState::Skip)
      ++skipped;
    else
      ++doing;
    copy |= p.state == core::TPlanState::Copy;
    recode |= p.state == core::TPlanState::Recode;
  }
  return QString("%1 to %2, %3 skipped, %4 %5")
      .arg(doing)
      .arg(copy     ? "copy"
           : recode ? "convert"
                    : "rename")
      .arg(skipped)
      .arg(clashes)
      .arg(clashes == 1 ? "clash (left as it is)" : "clashes (left as they are)");
}

}  // namespace

bool ShowPlanDialog(QWidget* parent, const std::string& caption,
                    const std::vector<core::TPlanRow>& plan) {
  QDialog dialog(parent);
  dialog.setObjectName("PlanDialog");
  dialog.setWindowTitle(QString::fromStdString(caption));
  auto* layout = new QVBoxLayout(&dialog);
  auto* summary = new QLabel(Summary(plan), &dialog);
  summary->setObjectName("PlanSummary");
  layout->addWidget(summary);
  auto* table = new QTableView(&dialog);
  table->setObjectName("PlanTable");
  table->setModel(new TPlanModel(plan, table));
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setWordWrap(false);
  table->horizontalHeader()->setStretchLastSection(true);
  table->horizontalHeader()->resizeSection(0, 320);
  table->horizontalHeader()->resizeSection(1, 320);
  layout->addWidget(table);
  auto* buttons = new QDialogButtonBox(&dialog);
  // AcceptRole makes Run emit accepted. As the default button, Run is also pressed by Enter.
  QPushButton* run = buttons->addButton("Run", QDialogButtonBox::AcceptRole);
  run->setObjectName("PlanRun");
  run->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("PlanCancel");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(900, 420);
  // Blocks until the dialog closes. Cancel, Escape and closing the window all reject, so only Run
  // yields true.
  return dialog.exec() == QDialog::Accepted;
}
