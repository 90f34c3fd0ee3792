// tessaline-cli: the track list's scan and batch commands from a terminal or a script.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/ConsoleInterface.h"
#include "core/Journal.h"
#include "core/Recovery.h"
#include "core/TrackList.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  cli::TCommand command;
  cli::TUsageError error;
  if (!cli::ParseCommandLine(args, command, error, std::getenv("TESSALINE_CODEPAGE"))) {
    std::fprintf(stderr, "%s\n", error.Line().c_str());
    return cli::ExitUsage;
  }
  try {
    // A batch a crash cut short is taken back before anything else runs.
    for (const std::string& line : core::RecoveryReport(core::RecoverJournals(core::StateFolder())))
      std::fprintf(stderr, "tessaline-cli: %s\n", line.c_str());
    cli::TConsoleInterface ui(isatty(STDERR_FILENO) == 1);
    if (cli::StopsOnInterrupt(command.kind)) cli::TConsoleInterface::StopOnInterrupt();
    // The list lives as long as the process: freeing it just before the process ends would only
    // cost time. The pointer keeps it reachable, so leak checkers do not report it.
    static core::TTrackList* const list = new core::TTrackList;
    return cli::RunCommand(command, ui, *list, stdout, stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessaline-cli: %s\n", e.what());
    return cli::ExitFailed;
  }
}
