#pragma once
// A user interface for core tests: records what the core's commands show and answers their
// questions from a script.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/UserInterface.h"

namespace testing_support {

class ScriptedUserInterface : public core::TUserInterface {
 public:
  struct Message {
    std::string text;
    std::string caption;
    core::TButtons buttons;
    core::TIcon icon;
  };

  // Answers given to the next questions, in order; when the script runs out, a Yes/No question
  // gets `default_answer` and an OK box gets OK.
  std::deque<core::TAnswer> answers;
  core::TAnswer default_answer = core::TAnswer::Yes;

  std::vector<Message> messages;
  std::vector<core::TFocusTarget> focus;
  std::map<core::TLabel, std::string> labels;  // a label never set is absent
  std::map<core::TProgressBar, int> progress;
  std::string path;
  std::vector<std::string> opened;
  int grid_changes = 0;
  // The user asks the command to stop once SetCount has told of `stop_at` files (never when -1).
  std::int64_t stop_at = -1;
  // Or once StopRequested has been asked `stop_after_asks` times (never when -1).
  int stop_after_asks = -1;
  int asks = 0;
  bool stop = false;
  std::vector<std::string> outcomes;  // TOutcome::Text of each command that ended

  core::TAnswer MessageBox(const std::string& text, const std::string& caption,
                           core::TButtons buttons, core::TIcon icon) override {
    messages.push_back({text, caption, buttons, icon});
    if (!answers.empty()) {
      core::TAnswer a = answers.front();
      answers.pop_front();
      return a;
    }
    return buttons == core::TButtons::YesNo ? default_answer : core::TAnswer::OK;
  }
  void FocusControl(core::TFocusTarget target) override { focus.push_back(target); }
  void SetLabel(core::TLabel label, const std::string& text) override { labels[label] = text; }
  void SetProgress(core::TProgressBar bar, int position) override { progress[bar] = position; }
  std::string PathText() const override { return path; }
  void SetPathText(const std::string& text) override { path = text; }
  void ShellOpen(const std::string& file) override { opened.push_back(file); }
  void GridChanged() override { ++grid_changes; }
  bool StopRequested() override {
    if (stop_after_asks >= 0 && ++asks > stop_after_asks) stop = true;
    return stop;
  }
  void SetCount(std::int64_t done, std::int64_t) override {
    if (done == stop_at) stop = true;
  }
  void SetOutcome(const core::TOutcome& outcome) override { outcomes.push_back(outcome.Text()); }
};

}  // namespace testing_support
