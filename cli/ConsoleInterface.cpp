#include "cli/ConsoleInterface.h"

namespace cli {

namespace {
constexpr int kBarWidth = 40;
// The found-files count is redrawn once per this many files, and a line is never redrawn
// unchanged: a terminal is slow next to a warm scan.
constexpr long kLabelStride = 64;
}  // namespace

TConsoleInterface::TConsoleInterface(bool drawProgress, std::FILE* terminal)
    : draw_(drawProgress), terminal_(terminal) {}

TConsoleInterface::~TConsoleInterface() { EraseProgress(); }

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
