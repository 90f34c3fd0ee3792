#include "cli/ConsoleInterface.h"

#include <signal.h>

#include <csignal>

namespace cli {

namespace {
constexpr int kBarWidth = 40;
// Set by the SIGINT handler, read between files.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }
// The found-files count is redrawn once per this many files, and a line is never redrawn
// unchanged: a terminal is slow next to a warm scan.
constexpr long kLabelStride = 64;
}  // namespace

TConsoleInterface::TConsoleInterface(bool drawProgress, std::FILE* terminal)
    : draw_(drawProgress), terminal_(terminal) {}

TConsoleInterface::~TConsoleInterface() { EraseProgress(); }

void TConsoleInterface::StopOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // The calls under way go on: the command asks between files, and the file layer need not
  // see EINTR from a write or a flush.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool TConsoleInterface::StopRequested() { return interrupted != 0; }

core::TAnswer TConsoleInterface::MessageBox(const std::string& text, const std::string&,
                                            core::TButtons buttons, core::TIcon) {
  if (buttons == core::TButtons::YesNo) return core::TAnswer::Yes;
  messages_.push_back(text);
  return core::TAnswer::OK;
}

void TConsoleInterface::SetLabel(core::TLabel label, const std::string& text) {
  if (label != core::TLabel::FoundCount || !draw_ || text.empty()) return;
  if (label_updates_++ % kLabelStride == 0) Draw(text);
}

void TConsoleInterface::SetProgress(core::TProgressBar, int position) {
  if (!draw_ || position == last_position_) return;
  last_position_ = position;
  const int filled = position * kBarWidth / 100;
  std::string line = "[";
  line.append(static_cast<std::size_t>(filled), '#');
  line.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  line += "] " + std::to_string(position) + "%";
  Draw(line);
}

void TConsoleInterface::Draw(const std::string& line) {
  // "\r" back to the start of the line, ESC [ K erases what a longer line left behind.
  std::fprintf(terminal_, "\r%s\033[K", line.c_str());
  std::fflush(terminal_);
  drawn_ = true;
}

void TConsoleInterface::EraseProgress() {
  if (!drawn_) return;
  std::fputs("\r\033[K", terminal_);
  std::fflush(terminal_);
  drawn_ = false;
  last_position_ = -1;
  label_updates_ = 0;
}

}  // namespace cli
