#pragma once
// The main window: the path field and its buttons, the track grid, the current-row labels, one
// group box per batch command, Play Mp3, and the Edit (Undo) and Help menus. Every control sits at
// its designed pixel position in a client area that scrolls when the window is smaller than the
// design; the grid takes the window's extra width and height, and the controls below it move
// down with its bottom edge.
//
// The window is the core's user interface: the scan and the commands over the track list show
// their messages, labels and progress bars through it. Search and the batch commands run on a
// worker thread (CommandRunner.cpp) while the window goes on drawing: what they show reaches the
// window's thread at most every 50 ms, their questions are asked there while the worker waits,
// and a status line under the grid tells where the command stands and, at its end, what it did.

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/StringGrid.h"
#include "app/StringGridModel.h"
#include "core/Scan.h"
#include "core/TrackList.h"
#include "core/Undo.h"
#include "core/UserInterface.h"

class TClientArea;

class TForm1 : public QMainWindow, public core::TUserInterface {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  core::TTrackList& TrackList() { return track_list_; }
  TEasyFileSearch& EasyFileSearch1() { return scan_.FileSearch(); }
  TStringGridModel& GridModel() { return grid_model_; }

  // The window's own controls, all owned by the window.
  TStringGrid* StringGrid1;
  QPushButton* Button1;
  QLineEdit* Edit1;
  QPushButton* Button2;
  QListWidget* ListBox1;
  QMenuBar* MainMenu1;
  QMenu* EditMenu1;
  QAction* Undo1;
  QMenu* Help1;
  QAction* Contents1;
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QGroupBox* GroupBox2;
  QLabel* Label2;
  QGroupBox* GroupBox3;
  QLabel* Label3;
  QGroupBox* GroupBox4;
  QLabel* Label4;
  QGroupBox* GroupBox5;
  QCheckBox* CheckBox1;
  QCheckBox* CheckBox2;
  QPushButton* Button3;
  QGroupBox* GroupBox6;
  QLabel* Label5;
  QProgressBar* ProgressBar1;
  QGroupBox* GroupBox7;
  QCheckBox* CheckBox3;
  QCheckBox* CheckBox4;
  QPushButton* Button4;
  QProgressBar* ProgressBar2;
  QGroupBox* GroupBox8;
  QCheckBox* CheckBox5;
  QCheckBox* CheckBox6;
  QPushButton* Button5;
  QProgressBar* ProgressBar3;
  QCheckBox* CheckBox7;
  QCheckBox* CheckBox8;
  QCheckBox* CheckBox9;
  QCheckBox* CheckBox10;
  QCheckBox* CheckBox11;
  QGroupBox* GroupBox9;
  QCheckBox* CheckBox12;
  QCheckBox* CheckBox13;
  QPushButton* Button6;
  QProgressBar* ProgressBar4;
  QCheckBox* CheckBox14;
  QCheckBox* CheckBox15;
  QCheckBox* CheckBox16;
  QCheckBox* CheckBox17;
  QCheckBox* CheckBox18;
  QCheckBox* CheckBox19;
  QGroupBox* GroupBox10;
  QCheckBox* CheckBox20;
  QCheckBox* CheckBox21;
  QPushButton* Button7;
  QProgressBar* ProgressBar5;
  QCheckBox* CheckBox22;
  QCheckBox* CheckBox23;
  QCheckBox* CheckBox24;
  QCheckBox* CheckBox25;
  QCheckBox* CheckBox26;
  QLineEdit* Edit2;
  QGroupBox* GroupBox11;
  QPushButton* Button8;
  QProgressBar* ProgressBar6;
  QComboBox* ComboBox1;
  QComboBox* ComboBox2;
  QPushButton* Button9;
  // The status line under the grid: where a command stands, then what it did.
  QLabel* StatusLine1;

  // The window's outer width and height, its frame included.
  int OuterWidth() const;

  // Puts `path` into the path field and searches it, as Search would: a file stands for its
  // folder, and a relative path is made absolute. False (nothing done) while a command runs.
  // The folder given on the command line and a folder dropped on the window come here
  // (OpenFolder.cpp).
  bool OpenFolder(const QString& path);
  // What the window remembers between runs (Settings.cpp): the path field, its geometry, the
  // grid's column widths, and the batch groups' check boxes and lists. Restore before the
  // window is first shown; a setting not stored leaves the control as created. The window
  // stores them as it closes.
  void RestoreSettings();
  void SaveSettings() const;
  // Keeps the shown window whole on its screen: one larger than the screen's free area (a large
  // scaling factor) is made as large as that, its client area scrolling. A remembered placement
  // is left as it is.
  void FitScreen();

  // Handlers.
  void FormCreate();
  void FormResize();
  void FormClose();
  void StringGrid1KeyDown();
  void StringGrid1KeyPress();
  void StringGrid1KeyUp();
  void StringGrid1MouseDown();
  void Button2Click();
  void Button1Click();
  void EasyFileSearch1FileFound(const TFileInformations& found);
  void Button9Click();
  void Contents1Click();
  // The batch commands (BatchCommands.cpp): Update, Remove, Clear, Restore, Paste To All, Run.
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  // Undo (EditMenu.cpp): takes back the newest batch kept in the state folder, after a question.
  void Undo1Click();
  // Names the batch Undo would take back in its menu item, or disables the item when there is
  // none.
  void RefreshUndoItem();
  // The batch the Undo item names, kept so that naming it again reads no journal.
  core::TBatchRecord undo_batch_;
  // The Options menu (OptionsMenu.cpp): the legacy code page, one checked item of the list, and
  // Convert Tags to Unicode.
  QMenu* OptionsMenu1 = nullptr;
  QActionGroup* CodePages1 = nullptr;
  QAction* ConvertTags1 = nullptr;
  // Makes `page` the list's code page and checks its item. When `chosen` (from the menu) and it
  // changed, keeps it in the settings ("text/codepage") and scans the path field's folder again,
  // if it names one.
  void SetCodePage(const platform::TCodePage& page, bool chosen);
  // Scans, then converts the legacy text of the listed files to Unicode after the plan dialog.
  void ConvertTags1Click();

  // Shows the grid's current row in Label1 to Label4 and sets every progress bar to 0.
  void ShowCurrentRow();

  // The address the "Online Help" item opens.
  static QUrl HelpAddress();

  // Runs `command` on the worker thread and returns at once; nothing when a command runs
  // already. Until it ends, the grid, the path field, the command buttons and Undo take no input,
  // and `starter` (if any) reads "Stop" and, like Esc, asks the command to stop (StopCommand).
  // An error that escapes the command goes to the general error report. When it has ended,
  // `then` runs on the window's thread.
  void RunInBackground(QPushButton* starter, std::function<void()> command,
                       std::function<void()> then = {});
  // Whether a command runs on the worker.
  bool Busy() const { return busy_; }
  // Runs the window's event loop until the running command (if any) has ended: for scripts and
  // measurements that drive the window.
  void WaitForCommand();
  // Asks the running command to stop after the file in hand; a question it has open is answered
  // No.
  void StopCommand();

  // Runs a command handler on the window's thread; an error that escapes it ends the command and
  // goes to the general error report, and the window goes on.
  // Label texts set while it runs reach the labels when it ends or shows a message box: nothing
  // repaints in between, and a scan sets the found-files label once per file.
  template <typename Command>
  void Run(Command command) {
    const bool outer = std::exchange(defer_labels_, true);
    try {
      command();
    } catch (const std::exception& error) {
      ShowLabels();
      core::ReportError(*this, error);
    }
    ShowLabels();
    defer_labels_ = outer;
  }

  // core::TUserInterface
  core::TAnswer MessageBox(const std::string& text, const std::string& caption,
                           core::TButtons buttons, core::TIcon icon) override;
  void FocusControl(core::TFocusTarget target) override;
  void SetLabel(core::TLabel label, const std::string& text) override;
  void SetProgress(core::TProgressBar bar, int position) override;
  std::string PathText() const override;
  void SetPathText(const std::string& text) override;
  void ShellOpen(const std::string& file) override;
  void GridChanged() override;
  bool ShowPlan(const std::string& caption, const std::vector<core::TPlanRow>& plan) override;
  bool StopRequested() override;
  void SetCount(std::int64_t done, std::int64_t total) override;
  void SetOutcome(const core::TOutcome& outcome) override;

 signals:
  // A command run by RunInBackground has ended, `then` included.
  void CommandEnded();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  // Binds Button3 to Button8 to their handlers.
  void ConnectBatchCommands();
  // Adds the Edit menu and its Undo item to the menu bar.
  void CreateEditMenu();
  // Adds the Options menu, its page checked as the settings keep it.
  void CreateOptionsMenu();
  // The modal message box every message of the window goes through.
  core::TAnswer ShowMessage(const std::string& text, const std::string& caption, bool yesNo,
                            QMessageBox::Icon icon);
  // The widgets that show each label and bar.
  QLabel* LabelOf(core::TLabel label) const;
  QProgressBar* BarOf(core::TProgressBar bar) const;
  // Puts the label texts set since the last call into their labels.
  void ShowLabels();
  // Whether the caller runs on the worker rather than the window's thread.
  bool OnWorker() const;
  // A message box asked from the worker: shown on the window's thread while the worker waits.
  // Runs `ask` on the window's thread while the calling worker waits, and returns its answer;
  // `closing` when the window is closing (nothing asked).
  core::TAnswer AnswerOnWindow(core::TAnswer closing, const std::function<core::TAnswer()>& ask);
  core::TAnswer AskFromWorker(const std::string& text, const std::string& caption, bool yesNo,
                              QMessageBox::Icon icon);
  // Shows what the worker left for the window since the last call: bars, labels, the path
  // field, new rows and the status line (every 50 ms while a command runs).
  void ShowPending();
  // The worker's command has ended: the window takes input again.
  void EndCommand();
  // Opens or closes the controls a running command keeps from input (not `starter_`) to input
  // at once, and starts or ends the delay after which they look it (ShowBusyLook).
  void SetInputEnabled(bool enabled);
  // Greys the controls closed to input and has `starter_` read "Stop", or puts them back.
  void ShowBusyLook(bool busy);
  // The path field and the command buttons.
  std::array<QWidget*, 10> CommandInputs() const;
  // Brings the grid's rows up to the list's; with `cells`, also redraws the rows it had, whose
  // cells may have changed.
  void RefreshGrid(bool cells = true);

  bool defer_labels_ = false;
  // What the worker left for the window; guarded by pending_mutex_.
  mutable std::mutex pending_mutex_;
  std::optional<std::string> pending_labels_[core::LabelCount];
  int pending_bars_[core::ProgressBarCount] = {-1, -1, -1, -1, -1, -1};
  std::optional<std::string> pending_path_;
  std::optional<core::TFocusTarget> pending_focus_;
  bool grid_changed_ = false;
  std::optional<core::TOutcome> outcome_;
  // The path field as the command started with it, and as it set it.
  std::string path_text_;
  // A question the worker waits on; closing_ once the window goes, so none is asked then.
  struct TQuestion {
    std::condition_variable answered;
    std::optional<core::TAnswer> answer;
  };
  std::shared_ptr<TQuestion> question_;
  bool closing_ = false;

  // The running command.
  std::thread worker_;
  std::uint64_t grid_starts_ = 0;  // the list's Starts() when the pulse last showed its rows
  bool busy_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> count_done_{0}, count_total_{-1};
  QPushButton* starter_ = nullptr;
  QString starter_caption_;
  QObject* input_gate_ = nullptr;  // swallows the input of CommandInputs() during a command
  QTimer* busy_look_ = nullptr;    // single shot: a command running this long looks busy
  bool busy_look_shown_ = false;
  std::function<void()> then_;
  QTimer* pulse_ = nullptr;
  QShortcut* stop_key_ = nullptr;
  QMessageBox* open_question_ = nullptr;
  bool close_after_ = false;
  // The pass the status line counts: where its count and clock started.
  std::int64_t pass_total_ = -1, pass_first_ = 0;
  std::chrono::steady_clock::time_point pass_start_;

  // The outer size the window was created with, then the one last seen.
  QSize outer_size_{1000, 600};
  bool shown_ = false;
  // The placement came from the remembered settings: the first show keeps it.
  bool placed_ = false;
  // The area the controls sit in.
  TClientArea* client_ = nullptr;
  core::TTrackList track_list_;
  core::TScan scan_;
  TStringGridModel grid_model_;
};
