#pragma once
// The command line of tessaline-cli, read into one command:
//
//   tessaline-cli scan DIR
//   tessaline-cli write ROWS.tsv [--v1] [--v2]
//   tessaline-cli strip DIR [--v1] [--v2]
//   tessaline-cli copy DIR METHOD [--rows ROWS.tsv] [--dry-run]
//   tessaline-cli rename DIR METHOD [--rows ROWS.tsv] [--dry-run]
//   tessaline-cli recode DIR [--dry-run]
//   tessaline-cli undo | history
//   tessaline-cli --help | --version
//   tessaline-cli --codepage N COMMAND ...
//
// Options may stand anywhere after the command word; "--" ends them, so a folder whose name
// begins with "-" can be named. --codepage may also stand before the command word.

#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"

namespace cli {

enum class TCommandKind { Help, Version, Scan, Write, Strip, Copy, Rename, Recode, Undo, History };

struct TCommand {
  TCommandKind kind = TCommandKind::Help;
  std::string dir;       // scan, strip, copy, rename: the path field's text
  std::string rowsFile;  // write; copy and rename with --rows (empty without)
  bool v1 = false;       // write, strip
  bool v2 = false;
  int method = -1;      // copy: a core::TCopyMethod; rename: a core::TRenameMethod
  bool dryRun = false;  // copy, rename, recode: print the plan, touch nothing
  // The legacy code page of --codepage; none when not given.
  std::optional<platform::TCodePage> codePage;
};

// What is wrong with a command line, and the usage of the command it named (or of the program).
struct TUsageError {
  std::string problem;
  std::string usage;
  // "tessaline-cli: <problem>; usage: <usage>", one line.
  std::string Line() const;
};

// Reads `args` (the arguments after the program's name). False, with `error` filled, for an
// unknown command, option or method, a missing or surplus argument.
// `environment` is the value of TESSALINE_CODEPAGE (null when unset): the code page when
// --codepage is not given. An unknown page name is an error listing the pages there are; recode
// without a page is one too.
bool ParseCommandLine(const std::vector<std::string>& args, TCommand& command, TUsageError& error,
                      const char* environment = nullptr);

// The usage line of one command (without "usage: ").
std::string UsageOf(TCommandKind kind);

// The text --help prints.
std::string HelpText();
// The text --version prints, without a newline.
std::string VersionText();

// `text` made safe to quote inside a one-line message: escaped as a row file cell is.
std::string Quoted(const std::string& text);

}  // namespace cli
