// Commands of the main window on a worker thread: one at a time, started by a button that reads
// "Stop" meanwhile, with the window's input closed to the grid, the path field and the command
// buttons; a pulse every 50 ms shows what the command left for the window (WindowInterface.cpp).
// Input is closed from the start. What the command shows as it goes (rows found, bars, labels,
// the status line) and the look of the closed input (the controls greyed, "Stop") come once it has
// run for a quarter of a second: a quick command leaves the window as it looked and draws it once,
// at its end, instead of drawing beside the worker, which costs it on a machine of few cores.
// Closing the window during a command asks whether to stop it; closing it with edited rows not
// yet written asks whether to discard them.

#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QStatusBar>

#include "app/InputGate.h"
#include "app/Unit1.h"
#include "core/CommandStatus.h"

namespace {
constexpr int kPulseMs = 50;
constexpr int kBusyLookMs = 250;
}  // namespace

TForm1::~TForm1() {
  if (!worker_.joinable()) return;
  // The window goes with a command running: it stops, and what it would still ask is not asked.
  stop_ = true;
  {
    const std::lock_guard lock(pending_mutex_);
    closing_ = true;
    if (question_ && !question_->answer) {
      question_->answer = core::TAnswer::Cancel;
      question_->answered.notify_one();
    }
  }
  worker_.join();
}

void TForm1::RunInBackground(QPushButton* starter, std::function<void()> command,
                             std::function<void()> then) {
  if (busy_) {
    if (starter && starter == starter_) StopCommand();
    return;
  }
  busy_ = true;
  stop_ = false;
  close_after_ = false;
  starter_ = starter;
  then_ = std::move(then);
  {
    const std::lock_guard lock(pending_mutex_);
    path_text_ = QFile::encodeName(Edit1->text()).toStdString();
    outcome_.reset();
  }
  count_done_ = 0;
  count_total_ = -1;
  pass_total_ = -1;
  if (!pulse_) {
    pulse_ = new QTimer(this);
    pulse_->setInterval(kPulseMs);
    connect(pulse_, &QTimer::timeout, this, [this] { ShowPending(); });
    stop_key_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop_key_, &QShortcut::activated, this, [this] { StopCommand(); });
    input_gate_ = new TInputGate(this);
    busy_look_ = new QTimer(this);
    busy_look_->setSingleShot(true);
    busy_look_->setInterval(kBusyLookMs);
    connect(busy_look_, &QTimer::timeout, this, [this] {
      if (!busy_) return;
      ShowBusyLook(true);
      StatusLine1->clear();
      ShowPending();
      pulse_->start();
    });
  }
  // The status line keeps the last command's outcome until this one has something to show.
  SetInputEnabled(false);
  stop_key_->setEnabled(true);
  worker_ = std::thread([this, command = std::move(command)] {
    try {
      command();
    } catch (const std::exception& error) {
      core::ReportError(*this, error);
    }
    QMetaObject::invokeMethod(
        this, [this] { EndCommand(); }, Qt::QueuedConnection);
  });
}

void TForm1::WaitForCommand() {
  if (!busy_) return;
  QEventLoop loop;
  connect(this, &TForm1::CommandEnded, &loop, &QEventLoop::quit);
  loop.exec();
}

void TForm1::StopCommand() {
  if (!busy_) return;
  stop_ = true;
  if (open_question_) open_question_->done(QMessageBox::No);
}

void TForm1::EndCommand() {
  worker_.join();
  pulse_->stop();
  stop_key_->setEnabled(false);
  ShowPending();
  ShowLabels();
  {
    const std::lock_guard lock(pending_mutex_);
    StatusLine1->setText(outcome_ ? QString::fromStdString(outcome_->Text()) : QString());
  }
  busy_ = false;
  SetInputEnabled(true);
  starter_ = nullptr;
  std::optional<core::TFocusTarget> focus;
  {
    const std::lock_guard lock(pending_mutex_);
    focus = std::exchange(pending_focus_, std::nullopt);
  }
  if (focus) FocusControl(*focus);
  if (std::function<void()> then = std::move(then_)) then();
  emit CommandEnded();
  if (close_after_) close();
}

std::array<QWidget*, 10> TForm1::CommandInputs() const {
  return {Edit1, Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9};
}

void TForm1::SetInputEnabled(bool enabled) {
  for (QWidget* widget : CommandInputs()) {
    if (widget == starter_) continue;
    if (enabled)
      widget->removeEventFilter(input_gate_);
    else
      widget->installEventFilter(input_gate_);
  }
  // The grid can still be scrolled through the rows found so far.
  StringGrid1->SetLocked(!enabled);
  // Not while a command runs; named again after it, which may have kept a batch.
  if (enabled)
    RefreshUndoItem();
  else
    Undo1->setEnabled(false);
  if (enabled) {
    busy_look_->stop();
    ShowBusyLook(false);
  } else {
    busy_look_->start();
  }
}

void TForm1::ShowBusyLook(bool busy) {
  if (busy == busy_look_shown_ || (busy && !busy_)) return;
  busy_look_shown_ = busy;
  for (QWidget* widget : CommandInputs())
    if (widget != starter_) widget->setEnabled(!busy);
  if (!starter_) return;
  if (busy) starter_caption_ = starter_->text();
  starter_->setText(busy ? QStringLiteral("Stop") : starter_caption_);
}

void TForm1::ShowPending() {
  int bars[core::ProgressBarCount];
  std::optional<std::string> path;
  bool grid_changed = false;
  {
    const std::lock_guard lock(pending_mutex_);
    std::copy(std::begin(pending_bars_), std::end(pending_bars_), bars);
    std::fill(std::begin(pending_bars_), std::end(pending_bars_), -1);
    path = std::exchange(pending_path_, std::nullopt);
    grid_changed = std::exchange(grid_changed_, false);
  }
  for (int bar = 0; bar < core::ProgressBarCount; ++bar)
    if (bars[bar] >= 0) BarOf(static_cast<core::TProgressBar>(bar))->setValue(bars[bar]);
  if (path) Edit1->setText(QFile::decodeName(QByteArray::fromStdString(*path)));
  ShowLabels();
  if (!busy_) return;
  // Rows found since the last pulse join the grid as they come. Rows only added leave the rows
  // shown as they are: only the new ones are drawn (when in view), not the whole grid again,
  // which would take processor time from the worker 20 times a second.
  std::int32_t rows = 0;
  std::uint64_t starts = 0;
  {
    const auto lock = track_list_.Lock();
    rows = track_list_.FoundCount();
    starts = track_list_.Starts();
  }
  if (grid_changed || starts != grid_starts_ || rows < grid_model_.rowCount())
    RefreshGrid();
  else if (rows > grid_model_.rowCount())
    RefreshGrid(false);
  grid_starts_ = starts;

  // The status line: the count of the pass under way, and the time left at its pace so far.
  const std::int64_t total = count_total_.load(std::memory_order_relaxed);
  const std::int64_t done = count_done_.load(std::memory_order_relaxed);
  if (total < 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (total != pass_total_ || done < pass_first_) {
    pass_total_ = total;
    pass_first_ = done;
    pass_start_ = now;
  }
  const double elapsed = std::chrono::duration<double>(now - pass_start_).count();
  const std::int64_t left = core::SecondsLeft(done - pass_first_, total - pass_first_, elapsed);
  StatusLine1->setText(QString::fromStdString(core::CountText(done, total, left)));
}

bool TForm1::event(QEvent* event) {
  // Hints are not shown in this window: the status line is the commands' own.
  if (event->type() == QEvent::StatusTip) return true;
  return QMainWindow::event(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (busy_ && stop_) {
    close_after_ = true;  // stopping already: the window closes once it has
    return;
  }
  if (busy_) {
    if (ShowMessage("A command is running. Stop it and close the window?", core::AppTitle, true,
                    QMessageBox::NoIcon) != core::TAnswer::Yes)
      return;
    if (busy_) {
      close_after_ = true;
      StopCommand();
      return;
    }
  }
  if (track_list_.Edited() &&
      ShowMessage("Rows were edited and not written to their files. Close and discard the edits?",
                  core::AppTitle, true, QMessageBox::NoIcon) != core::TAnswer::Yes)
    return;
  FormClose();
  event->accept();
}
