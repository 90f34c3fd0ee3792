#pragma once
// The commands of tessaline-cli over one track list, as the window runs them, with the
// questions answered Yes.
//
//   scan    Search, then the grid as a row file on standard output
//   write   rows from a row file, then Update's pass over the chosen tags (no closing scan)
//   strip   Search, then Remove's passes
//   copy    Search (or rows from a row file), then Run with the copy method
//   rename  Search (or rows from a row file), then Run with the rename method
//
// Everything a command needs from its arguments (the row file above all) is read and checked
// before the first file is touched.

#include <cstdio>

#include "cli/CommandLine.h"
#include "cli/ConsoleInterface.h"
#include "core/TrackList.h"

namespace cli {

inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed =
    1;  // the walk, a folder creation, a file's write or the output failed
inline constexpr int ExitUsage = 2;  // bad command line or row file; nothing touched
// Ctrl-C stopped the command after the file in hand (128 + SIGINT, as a shell reports it).
inline constexpr int ExitInterrupted = 130;

// Whether Ctrl-C stops `kind` after the file in hand rather than ending the process: the
// commands that go through files one by one.
bool StopsOnInterrupt(TCommandKind kind);

// Runs `command` over `list` and returns the exit status. Rows go to `out`, messages to `err`,
// one line each; questions and progress go through `ui`.
int RunCommand(const TCommand& command, TConsoleInterface& ui, core::TTrackList& list,
               std::FILE* out, std::FILE* err);

}  // namespace cli
