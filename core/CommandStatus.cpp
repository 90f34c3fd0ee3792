/*
 * Builds the status-line texts from a command's counts: the summary once it ended, the running
 * count, and the time left. SecondsLeft's estimate goes to CountText, which shows it through
 * DurationText only when it is not negative.
 */
#include "core/CommandStatus.h"

#include <cmath>
#include <cstdio>

#include "core/Undo.h"

namespace core {

std::string TOutcome::Text() const {
  std::string text;
  // "Stopped after" needs a known total; a stopped command with a total of 0, such as a search,
  // gets " stopped:" after its name instead.
  if (stopped && total > 0)
    text = "Stopped after " + GroupedNumber(static_cast<std::uint64_t>(done)) + " of " +
           GroupedNumber(static_cast<std::uint64_t>(total)) + " " + unit + ". ";
  text += command + (stopped && total <= 0 ? " stopped:" : ":");
  bool first = true;
  for (const auto& [what, n] : counts) {
    // The first count is shown whatever its value and alone carries the unit. For example, counts
    // {written 1240, unchanged 3, failed 0} give "Update: 1 240 files written, 3 unchanged".
    if (!first && n <= 0) continue;
    text += (first ? " " : ", ") + GroupedNumber(static_cast<std::uint64_t>(n)) +
            (first ? " " + unit : "") + " " + what;
    first = false;
  }
  return text;
}

std::string CountText(std::int64_t done, std::int64_t total, std::int64_t secondsLeft) {
  const std::string count = GroupedNumber(static_cast<std::uint64_t>(done));
  if (total <= 0) return count + " files found";
  std::string text = count + " of " + GroupedNumber(static_cast<std::uint64_t>(total)) + " files";
  if (secondsLeft >= 0) text += ", " + DurationText(secondsLeft) + " left";
  return text;
}

std::string DurationText(std::int64_t seconds) {
  char text[32];
  // Past a minute the seconds are padded; past an hour they are dropped. For example, 185 gives "3
  // min 05 s" and 3725 gives "1 h 02 min".
  if (seconds < 60)
    std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(seconds));
  else if (seconds < 3600)
    std::snprintf(text, sizeof text, "%lld min %02lld s", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%lld h %02lld min", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60));
  return text;
}

std::int64_t SecondsLeft(std::int64_t done, std::int64_t total, double elapsed) {
  if (done <= 0 || total <= 0 || elapsed < 1.0) return -1;
  // At the same pace, 100 of 400 done in 10 s leaves 10 × 300 / 100 = 30 s; any fraction is
  // rounded up to a whole second.
  const double left = elapsed * static_cast<double>(total - done) / static_cast<double>(done);
  return left <= 0 ? 0 : static_cast<std::int64_t>(std::ceil(left));
}

}  // namespace core
