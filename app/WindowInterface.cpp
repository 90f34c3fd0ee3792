// The main window as the core's user interface, from the window's own thread or from the worker a
// command runs on (CommandRunner.cpp). On the window's thread each call acts at once; from the
// worker, what it shows is left for the window (ShowPending, every 50 ms) and a message box is
// asked on the window's thread while the worker waits for its answer.

#include <QFile>
#include <QFontMetrics>
#include <QThread>
#include <algorithm>

#include "app/CellText.h"
#include "app/DesktopOpen.h"
#include "app/Unit1.h"

namespace {

// A text too wide for its label (a row number past 99999 in the narrow File box) is drawn in a
// smaller size of the box's face, as the grid's row numbers are; any other in the box's own font.
void FitText(QLabel* label) {
  QFont font = label->parentWidget()->font();
  const int width = QFontMetrics(font).horizontalAdvance(label->text());
  if (width > label->width() && font.pixelSize() > 0)
    font.setPixelSize(std::max(6, font.pixelSize() * label->width() / width));
  label->setFont(font);
}

}  // namespace

bool TForm1::OnWorker() const { return QThread::currentThread() != thread(); }

core::TAnswer TForm1::MessageBox(const std::string& text, const std::string& caption,
                                 core::TButtons buttons, core::TIcon icon) {
  return ShowMessage(text, caption, buttons == core::TButtons::YesNo,
                     icon == core::TIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon);
}

core::TAnswer TForm1::ShowMessage(const std::string& text, const std::string& caption, bool yesNo,
                                  QMessageBox::Icon icon) {
  if (OnWorker()) return AskFromWorker(text, caption, yesNo, icon);
  // A question of a command the user stopped is answered No unasked.
  if (yesNo && busy_ && stop_) return core::TAnswer::No;
  ShowPending();  // the box's modal loop repaints the window
  ShowLabels();
  QMessageBox box(icon, QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text),
                  yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, this);
  box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
  QMessageBox* const outer = std::exchange(open_question_, yesNo ? &box : open_question_);
  const int pressed = box.exec();
  open_question_ = outer;
  switch (pressed) {
    case QMessageBox::Yes:
      return core::TAnswer::Yes;
    case QMessageBox::No:
      return core::TAnswer::No;
    case QMessageBox::Ok:
      return core::TAnswer::OK;
    default:
      return core::TAnswer::Cancel;
  }
}

core::TAnswer TForm1::AskFromWorker(const std::string& text, const std::string& caption, bool yesNo,
                                    QMessageBox::Icon icon) {
  return AnswerOnWindow(yesNo ? core::TAnswer::No : core::TAnswer::OK,
                        [=, this] { return ShowMessage(text, caption, yesNo, icon); });
}

core::TAnswer TForm1::AnswerOnWindow(core::TAnswer closing,
                                     const std::function<core::TAnswer()>& ask) {
  auto question = std::make_shared<TQuestion>();
  std::unique_lock lock(pending_mutex_);
  // The window is going: nothing is asked.
  if (closing_) return closing;
  question_ = question;
  QMetaObject::invokeMethod(
      this,
      // `ask` by value: a window closing meanwhile answers for it, and the worker goes on.
      [this, question, ask] {
        const core::TAnswer answer = ask();
        const std::lock_guard answered(pending_mutex_);
        question->answer = answer;
        question->answered.notify_one();
      },
      Qt::QueuedConnection);
  question->answered.wait(lock, [&] { return question->answer.has_value(); });
  question_.reset();
  return *question->answer;
}

void TForm1::FocusControl(core::TFocusTarget target) {
  if (OnWorker()) {
    // The control takes no input until the command has ended: it gets the focus then.
    const std::lock_guard lock(pending_mutex_);
    pending_focus_ = target;
    return;
  }
  switch (target) {
    case core::TFocusTarget::FolderChooser:
      Button2->setFocus();
      break;
  }
}

QLabel* TForm1::LabelOf(core::TLabel label) const {
  switch (label) {
    case core::TLabel::RowNumber:
      return Label1;
    case core::TLabel::Artist:
      return Label2;
    case core::TLabel::Title:
      return Label3;
    case core::TLabel::FileName:
      return Label4;
    case core::TLabel::FoundCount:
      break;
  }
  return Label5;
}

void TForm1::SetLabel(core::TLabel label, const std::string& text) {
  {
    const std::lock_guard lock(pending_mutex_);
    pending_labels_[static_cast<int>(label)] = text;
  }
  if (!OnWorker() && !defer_labels_) ShowLabels();
}

void TForm1::ShowLabels() {
  std::optional<std::string> texts[core::LabelCount];
  {
    const std::lock_guard lock(pending_mutex_);
    for (int i = 0; i < core::LabelCount; ++i) texts[i] = std::move(pending_labels_[i]);
    for (auto& text : pending_labels_) text.reset();
  }
  for (int i = 0; i < core::LabelCount; ++i) {
    if (!texts[i]) continue;
    const auto label = static_cast<core::TLabel>(i);
    QLabel* shown = LabelOf(label);
    shown->setText(CellText(core::LabelEncoding(label), *texts[i]));
    if (label == core::TLabel::RowNumber) FitText(shown);
  }
}

QProgressBar* TForm1::BarOf(core::TProgressBar bar) const {
  switch (bar) {
    case core::TProgressBar::Update:
      return ProgressBar1;
    case core::TProgressBar::Remove:
      return ProgressBar2;
    case core::TProgressBar::Clear:
      return ProgressBar3;
    case core::TProgressBar::Restore:
      return ProgressBar4;
    case core::TProgressBar::PasteToAll:
      return ProgressBar5;
    case core::TProgressBar::CopyRename:
      break;
  }
  return ProgressBar6;
}

void TForm1::SetProgress(core::TProgressBar bar, int position) {
  if (!OnWorker()) {
    BarOf(bar)->setValue(position);
    return;
  }
  const std::lock_guard lock(pending_mutex_);
  pending_bars_[static_cast<int>(bar)] = position;
}

std::string TForm1::PathText() const {
  if (OnWorker()) {
    const std::lock_guard lock(pending_mutex_);
    return path_text_;
  }
  return QFile::encodeName(Edit1->text()).toStdString();
}

void TForm1::SetPathText(const std::string& text) {
  if (OnWorker()) {
    const std::lock_guard lock(pending_mutex_);
    path_text_ = text;
    pending_path_ = text;
    return;
  }
  Edit1->setText(QFile::decodeName(QByteArray::fromStdString(text)));
}

void TForm1::ShellOpen(const std::string& file) {
  if (OnWorker()) {
    QMetaObject::invokeMethod(this, [this, file] { ShellOpen(file); });
    return;
  }
  OpenOnDesktop(this, QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file))));
}

void TForm1::GridChanged() {
  if (OnWorker()) {
    const std::lock_guard lock(pending_mutex_);
    grid_changed_ = true;
    return;
  }
  RefreshGrid();
}

void TForm1::RefreshGrid(bool cells) {
  grid_model_.Refresh(cells);
  // A grid that gains its first rows starts on the first cell, as the window does.
  if (!StringGrid1->currentIndex().isValid() && grid_model_.rowCount() > 0)
    StringGrid1->setCurrentIndex(grid_model_.index(0, 0));
}

bool TForm1::StopRequested() { return stop_.load(std::memory_order_relaxed); }

void TForm1::SetCount(std::int64_t done, std::int64_t total) {
  count_total_.store(total, std::memory_order_relaxed);
  count_done_.store(done, std::memory_order_relaxed);
}

void TForm1::SetOutcome(const core::TOutcome& outcome) {
  if (!OnWorker() && !busy_) {
    StatusLine1->setText(QString::fromStdString(outcome.Text()));
    return;
  }
  // A command's own outcome, not that of the scan it ends with; but a stop, wherever it came.
  const std::lock_guard lock(pending_mutex_);
  if (!outcome_ || outcome.stopped) outcome_ = outcome;
}
