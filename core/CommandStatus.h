#pragma once
// The texts of a status line: where a running command stands ("1 240 of 10 000 files, 12 s
// left") and, once it ended, what it did ("Update: 1 240 files written, 3 unchanged, 2 failed",
// "Stopped after 1 240 of 10 000 files. Update: ...", "Search stopped: 1 240 mp3 files
// found"). The core's commands fill the counts; a
// window or a console shows the texts.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace core {

// What a command did, once it ended.
struct TOutcome {
  std::string command;         // "Update", "Search", ...
  std::string unit = "files";  // what `done`, `total` and the first count count
  bool stopped = false;        // the user stopped it
  std::int64_t done = 0;       // of `total` went through when it was stopped
  std::int64_t total = 0;      // 0 when not known ahead (a search)
  // Named counts, the first always shown ("1 240 files written"), the others only when above 0
  // ("3 unchanged").
  std::vector<std::pair<std::string, std::int64_t>> counts;

  std::string Text() const;
};

// "1 240 of 10 000 files", then ", 12 s left" when `secondsLeft` is not negative; with a
// `total` of 0 (not known ahead), "1 240 files found".
std::string CountText(std::int64_t done, std::int64_t total, std::int64_t secondsLeft = -1);

// "12 s", "3 min 05 s", "1 h 02 min".
std::string DurationText(std::int64_t seconds);

// The seconds left when `done` of `total` took `elapsed` seconds, at the same pace; -1 when it
// cannot be told yet (nothing done, or less than a second gone).
std::int64_t SecondsLeft(std::int64_t done, std::int64_t total, double elapsed);

}  // namespace core
