#pragma once
// The core's user interface on a terminal: questions are answered Yes (running a command is the
// answer), message boxes are kept for the caller to print, and progress is drawn as a bar on
// standard error only when standard error is a terminal. Ctrl-C asks the command to stop
// (StopOnInterrupt).
//
//   cli::TConsoleInterface ui(isatty(STDERR_FILENO));
//   core::TTrackList list;
//   core::TScan scan(list, ui);
//   ui.SetPathText(dir);
//   scan.Search();
//   for (const std::string& text : ui.Messages()) ...

#include <cstdio>
#include <string>
#include <vector>

#include "core/UserInterface.h"

namespace cli {

class TConsoleInterface : public core::TUserInterface {
 public:
  // `drawProgress`: draw the progress bar and the found-files count on `terminal`.
  explicit TConsoleInterface(bool drawProgress, std::FILE* terminal = stderr);
  ~TConsoleInterface() override;

  core::TAnswer MessageBox(const std::string& text, const std::string& caption,
                           core::TButtons buttons, core::TIcon icon) override;
  void FocusControl(core::TFocusTarget) override {}
  void SetLabel(core::TLabel label, const std::string& text) override;
  void SetProgress(core::TProgressBar bar, int position) override;
  std::string PathText() const override { return path_; }
  void SetPathText(const std::string& text) override { path_ = text; }
  void ShellOpen(const std::string&) override {}
  // True once Ctrl-C was pressed (StopOnInterrupt).
  bool StopRequested() override;
  void SetOutcome(const core::TOutcome& outcome) override { outcome_ = outcome.Text(); }

  // From now on, SIGINT (Ctrl-C) no longer ends the process: it asks the running command to stop
  // after the file in hand. Another one changes nothing more.
  static void StopOnInterrupt();
  // The text of what the last command did (TOutcome::Text); empty when none said.
  const std::string& Outcome() const { return outcome_; }

  // Texts of the OK message boxes shown so far (errors: the commands show no other).
  const std::vector<std::string>& Messages() const { return messages_; }
  // Removes what was drawn, so the terminal's next line starts clean.
  void EraseProgress();

 private:
  void Draw(const std::string& line);

  bool draw_;
  std::FILE* terminal_;
  bool drawn_ = false;
  int last_position_ = -1;
  long label_updates_ = 0;
  std::string path_;
  std::vector<std::string> messages_;
  std::string outcome_;
};

}  // namespace cli
