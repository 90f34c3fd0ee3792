#include "cli/CommandLine.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "cli/Escapes.h"
#include "core/CopyRename.h"
#include "core/TrackList.h"

namespace cli {

namespace {

constexpr char kProgram[] = "tessaline-cli";

struct TMethodName {
  const char* name;
  int method;
};

constexpr std::array<TMethodName, 4> kCopyMethods{{
    {"artist-title", core::cmArtistTitle},
    {"artist-folder", core::cmArtistFolderArtistTitle},
    {"artist-folder-title", core::cmArtistFolderTitle},
    {"number", core::cmFileNumber},
}};

constexpr std::array<TMethodName, 2> kRenameMethods{{
    {"artist-title", core::rmArtistTitle},
    {"number", core::rmFileNumber},
}};

struct TCommandName {
  const char* name;
  TCommandKind kind;
  const char* positionals[2];  // names of the arguments it needs, in order
  bool tagOptions;             // --v1, --v2
  bool rowsOption;             // --rows FILE, --dry-run
};

constexpr std::array<TCommandName, 7> kCommands{{
    {"scan", TCommandKind::Scan, {"DIR", nullptr}, false, false},
    {"write", TCommandKind::Write, {"ROWS.tsv", nullptr}, true, false},
    {"strip", TCommandKind::Strip, {"DIR", nullptr}, true, false},
    {"copy", TCommandKind::Copy, {"DIR", "METHOD"}, false, true},
    {"rename", TCommandKind::Rename, {"DIR", "METHOD"}, false, true},
    {"undo", TCommandKind::Undo, {nullptr, nullptr}, false, false},
    {"history", TCommandKind::History, {nullptr, nullptr}, false, false},
}};

const TCommandName* FindCommand(TCommandKind kind) {
  for (const TCommandName& c : kCommands)
    if (c.kind == kind) return &c;
  return nullptr;
}

template <std::size_t N>
std::string MethodList(const std::array<TMethodName, N>& methods) {
  std::string list;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) list += i + 1 == N ? " or " : ", ";
    list += methods[i].name;
  }
  return list;
}

template <std::size_t N>
int FindMethod(const std::array<TMethodName, N>& methods, std::string_view name) {
  for (const TMethodName& m : methods)
    if (name == m.name) return m.method;
  return -1;
}

std::string GeneralUsage() {
  return std::string(kProgram) + " scan|write|strip|copy|rename|undo|history ... (see " + kProgram +
         " --help)";
}

}  // namespace

std::string Quoted(const std::string& text) { return "\"" + Escape(text) + "\""; }

std::string TUsageError::Line() const {
  return std::string(kProgram) + ": " + problem + "; usage: " + usage;
}

std::string UsageOf(TCommandKind kind) {
  const TCommandName* c = FindCommand(kind);
  if (!c) return GeneralUsage();
  std::string usage = std::string(kProgram) + " " + c->name;
  for (const char* p : c->positionals)
    if (p) usage += std::string(" ") + p;
  if (c->tagOptions) usage += " [--v1] [--v2]";
  if (c->rowsOption) usage += " [--rows ROWS.tsv] [--dry-run]";
  return usage;
}

bool ParseCommandLine(const std::vector<std::string>& args, TCommand& command, TUsageError& error) {
  command = TCommand();
  // --help and --version win wherever they stand before "--".
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      command.kind = TCommandKind::Help;
      return true;
    }
    if (arg == "--version") {
      command.kind = TCommandKind::Version;
      return true;
    }
  }
  if (args.empty()) {
    error = {"no command given", GeneralUsage()};
    return false;
  }

  const TCommandName* entry = nullptr;
  for (const TCommandName& c : kCommands)
    if (args[0] == c.name) entry = &c;
  if (!entry) {
    error = {(args[0].starts_with("-") ? "unknown option " : "unknown command ") + Quoted(args[0]),
             GeneralUsage()};
    return false;
  }
  command.kind = entry->kind;
  const std::string usage = UsageOf(entry->kind);
  auto fail = [&](std::string problem) {
    error = {std::move(problem), usage};
    return false;
  };

  std::vector<std::string> positionals;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positionals.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (entry->tagOptions && arg == "--v1") {
      command.v1 = true;
    } else if (entry->tagOptions && arg == "--v2") {
      command.v2 = true;
    } else if (entry->rowsOption && arg == "--dry-run") {
      command.dryRun = true;
    } else if (entry->rowsOption && (arg == "--rows" || arg.starts_with("--rows="))) {
      if (arg == "--rows") {
        if (i + 1 == args.size()) return fail("--rows needs a file name");
        command.rowsFile = args[++i];
      } else {
        command.rowsFile = arg.substr(7);
      }
      if (command.rowsFile.empty()) return fail("--rows needs a file name");
    } else {
      return fail(std::string("unknown option ") + Quoted(arg) + " for " + entry->name);
    }
  }

  std::size_t needed = 0;
  for (const char* p : entry->positionals)
    if (p) ++needed;
  if (positionals.size() < needed)
    return fail(std::string("missing ") + entry->positionals[positionals.size()]);
  if (positionals.size() > needed)
    return fail("unexpected argument " + Quoted(positionals[needed]));

  switch (entry->kind) {
    case TCommandKind::Write:
      command.rowsFile = positionals[0];
      break;
    case TCommandKind::Copy:
    case TCommandKind::Rename: {
      command.dir = positionals[0];
      const bool copy = entry->kind == TCommandKind::Copy;
      command.method = copy ? FindMethod(kCopyMethods, positionals[1])
                            : FindMethod(kRenameMethods, positionals[1]);
      if (command.method < 0)
        return fail(std::string("unknown ") + entry->name + " method " + Quoted(positionals[1]) +
                    " (" + (copy ? MethodList(kCopyMethods) : MethodList(kRenameMethods)) + ")");
      break;
    }
    case TCommandKind::Undo:
    case TCommandKind::History:
      break;
    default:
      command.dir = positionals[0];
      break;
  }
  return true;
}

std::string VersionText() { return core::AppTitle; }

std::string HelpText() {
  std::string text = std::string("Usage: ") + kProgram + R"( COMMAND ...

Lists and edits the ID3v1 and ID3v2 tags of every *.mp3 under a folder, by the same rules as
the Tessaline window.

Commands:
  scan DIR                       Print one line per *.mp3 under DIR (subfolders included): a
                                 header line, then the cells # Artist Title Album Year Genre
                                 Track Comment ID3 Path Filename, separated by tabs. Text
                                 cells are UTF-8; Path and Filename are the names' own bytes.
                                 In every cell a backslash is written \\, a tab \t, a newline
                                 \n, a carriage return \r, a zero byte \0.
  write ROWS.tsv [--v1] [--v2]   Write the Artist to Comment cells of every row of a file in
                                 the format scan prints into the ID3v1 tag (--v1) and the
                                 ID3v2 tag (--v2) of the row's file (Path followed by
                                 Filename). ID3v1 texts are cut to 30 bytes, the year to 4; a
                                 genre not in the ID3v1 list gives no ID3v1 genre. The whole
                                 file is checked before any tag is written.
  strip DIR [--v1] [--v2]        Remove the ID3v1 tag (--v1) and the ID3v2 tag (--v2) from
                                 every *.mp3 under DIR.
  copy DIR METHOD [--rows ROWS.tsv] [--dry-run]
                                 Copy every *.mp3 under DIR into DIR, or into a folder per
                                 artist under DIR, with the row's tags written into each copy.
                                 METHOD: artist-title     DIR/Artist - Title.mp3
                                         artist-folder    DIR/Artist/Artist - Title.mp3
                                         artist-folder-title  DIR/Artist/Title.mp3
                                         number           DIR/00001.mp3, DIR/00002.mp3, ...
                                 Files already in DIR itself are not copied by artist-title
                                 and number.
  rename DIR METHOD [--rows ROWS.tsv] [--dry-run]
                                 Write each row's tags into its file and rename it in its own
                                 folder. METHOD: artist-title or number.
                                 Names are made valid on FAT and exFAT disks too: \ / : * ? "
                                 < > | ; and control characters become _, trailing dots and
                                 blanks are dropped, device names (CON, NUL, ...) get a _, and
                                 a name is cut to 255 bytes. A new name that is taken (by a
                                 file, or by another row, case aside) is never overwritten:
                                 that file is left as it is and named on standard error.
  undo                           Take back the last batch not yet undone (write, strip, copy,
                                 rename, or the window's Update and Remove), even after a
                                 restart: old tags written back, renames reversed, copies and
                                 the folders made for them removed. A file changed since the
                                 batch is left as it is and named. The last 10 batches are
                                 kept, in $XDG_STATE_HOME/tessaline (~/.local/state/tessaline).
  history                        List the kept batches, newest first: when, what, how many
                                 files, and whether undone.

Options:
  --v1, --v2        the tags write and strip work on; without either they change nothing
  --rows ROWS.tsv   copy and rename take their rows from this file (as scan prints it)
                    instead of scanning DIR; rename then does not use DIR
  --dry-run         copy and rename print their plan and touch nothing: a line per row
                    with its file, its new name and what would happen (will copy, will
                    rename, skip: why, clash with row N, clash with an existing file),
                    separated by tabs and escaped as scan's cells are
  --help            this text
  --version         the program's version
  --                ends the options (for a DIR that begins with "-")

Exit status: 0 done; 1 the folder walk, a folder creation, a file's write, copy or rename
or the output failed, or undo left a file as it was; 2 bad command line or row file, or nothing to undo
(nothing is touched).

Example: export the tags, correct an album's name with sed, write both tags back.
  )" + kProgram + R"( scan ~/Music > rows.tsv
  sed -i 's/\tLive at Hme\t/\tLive at Home\t/' rows.tsv
  )" + kProgram + R"( write rows.tsv --v1 --v2
)";
  return text;
}

}  // namespace cli
