/*
 * Turns the argument list of the command-line tool into one TCommand, driven by a table that says,
 * for each command word, which positional arguments and options it accepts. ParseCommandLine first
 * takes any --codepage options before the command word, then lets --help or --version win
 * outright, finds the command's table row, and sorts the remaining words into options and
 * positionals. It then checks the positional count, falls back to the environment's code page, and
 * stores the positionals where each command kind expects them. UsageOf builds every usage line
 * from the same table, so error messages follow what the parser accepts. Copy and rename method
 * words map to integer method constants through two small tables.
 */
#include "cli/CommandLine.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "cli/Escapes.h"
#include "core/CopyRename.h"
#include "core/TrackList.h"

namespace cli {

namespace {

// The prefix of every usage line and every error line.
constexpr char kProgram[] = "tessaline-cli";

// Pairs a method word from the command line with its integer constant; the copy and rename tables
// reuse the words "artist-title" and "number" for different constants.
struct TMethodName {
  const char* name;
  int method;
};

// The order here is the order MethodList prints in an unknown-method message.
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
  bool dryRunOption;           // --dry-run alone
};

// Each row's flags decide which options ParseCommandLine accepts after that word, and which
// bracketed options UsageOf prints; any option no flag allows is reported as unknown for the
// command. Undo and history have no positionals, so only --codepage and "--" pass for them.
constexpr std::array<TCommandName, 8> kCommands{{
    {"scan", TCommandKind::Scan, {"DIR", nullptr}, false, false, false},
    {"write", TCommandKind::Write, {"ROWS.tsv", nullptr}, true, false, false},
    {"strip", TCommandKind::Strip, {"DIR", nullptr}, true, false, false},
    {"copy", TCommandKind::Copy, {"DIR", "METHOD"}, false, true, true},
    {"rename", TCommandKind::Rename, {"DIR", "METHOD"}, false, true, true},
    {"recode", TCommandKind::Recode, {"DIR", nullptr}, false, false, true},
    {"undo", TCommandKind::Undo, {nullptr, nullptr}, false, false, false},
    {"history", TCommandKind::History, {nullptr, nullptr}, false, false, false},
}};

// Linear search; null for Help and Version, which have no row, so UsageOf falls back to the
// general usage for them.
const TCommandName* FindCommand(TCommandKind kind) {
  for (const TCommandName& c : kCommands)
    if (c.kind == kind) return &c;
  return nullptr;
}

// Joins the names with ", " and puts " or " before the last one: four copy methods give
// "artist-title, artist-folder, artist-folder-title or number", the two rename methods give
// "artist-title or number".
template <std::size_t N>
std::string MethodList(const std::array<TMethodName, N>& methods) {
  std::string list;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) list += i + 1 == N ? " or " : ", ";
    list += methods[i].name;
  }
  return list;
}

// Exact, case-sensitive match; -1 for an unknown word, which ParseCommandLine detects through
// method < 0.
template <std::size_t N>
int FindMethod(const std::array<TMethodName, N>& methods, std::string_view name) {
  for (const TMethodName& m : methods)
    if (name == m.name) return m.method;
  return -1;
}

// Used whenever no command word is known yet, so it lists every command rather than one.
std::string GeneralUsage() {
  return std::string(kProgram) +
         " [--codepage N] scan|write|strip|copy|rename|recode|undo|history" + " ... (see " +
         kProgram + " --help)";
}

// Reads the value of --codepage at args[i] ("--codepage N" or "--codepage=N") into `command`,
// moving `i` past it. False with `problem` set when it is missing or names no page.
bool ReadCodePage(const std::vector<std::string>& args, std::size_t& i, TCommand& command,
                  std::string& problem) {
  std::string name;
  if (args[i] == "--codepage") {
    if (i + 1 == args.size()) {
      problem = "--codepage needs a code page (" + platform::TCodePage::Choices() + ")";
      return false;
    }
    // The pre-increment leaves `i` on the value, so the caller's own increment steps past both
    // words.
    name = args[++i];
  } else {
    // Skips the 11 characters of "--codepage=", so "--codepage=1251" yields "1251".
    name = args[i].substr(11);
  }
  // Find gives an empty optional for a name it does not know; that emptiness is the return value
  // below.
  command.codePage = platform::TCodePage::Find(name);
  if (!command.codePage)
    problem = "unknown code page " + Quoted(name) + " (" + platform::TCodePage::Choices() +
              "; also cpN, windows-N or the iconv name)";
  return command.codePage.has_value();
}

// Matches only the exact word or the "=" form, so a word like "--codepages" falls through to the
// unknown-option branch.
bool IsCodePageOption(const std::string& arg) {
  return arg == "--codepage" || arg.starts_with("--codepage=");
}

}  // namespace

// The escaping keeps a tab or newline inside a name from splitting the one-line message.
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
  if (c->rowsOption) usage += " [--rows ROWS.tsv]";
  if (c->dryRunOption) usage += " [--dry-run]";
  // Appended unbracketed because recode fails without a page, either from here or from the
  // environment.
  if (c->kind == TCommandKind::Recode) usage += " --codepage N";
  return usage;
}

bool ParseCommandLine(const std::vector<std::string>& rawArgs, TCommand& command,
                      TUsageError& error, const char* environment) {
  // Starts from defaults so nothing from an earlier call, such as dryRun or rowsFile, carries
  // over.
  command = TCommand();
  // --codepage before the command word.
  std::vector<std::string> args;
  std::size_t first = 0;
  // Each pass leaves `first` on the option's last word, then steps past it; a later page
  // overwrites an earlier one. For {"--codepage", "1251", "scan", "d"}, `first` ends at 2, the
  // command word.
  while (first < rawArgs.size() && IsCodePageOption(rawArgs[first])) {
    if (!ReadCodePage(rawArgs, first, command, error.problem)) {
      error.usage = GeneralUsage();
      return false;
    }
    ++first;
  }
  args.assign(rawArgs.begin() + static_cast<std::ptrdiff_t>(first), rawArgs.end());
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
  // Command names are unique, so at most one row matches.
  for (const TCommandName& c : kCommands)
    if (args[0] == c.name) entry = &c;
  if (!entry) {
    // A leading "-" makes the message say option rather than command, since an unknown option may
    // stand where the command word should be.
    error = {(args[0].starts_with("-") ? "unknown option " : "unknown command ") + Quoted(args[0]),
             GeneralUsage()};
    return false;
  }
  command.kind = entry->kind;
  // Computed once here so every later failure through `fail` shows this command's usage rather
  // than the general one.
  const std::string usage = UsageOf(entry->kind);
  auto fail = [&](std::string problem) {
    error = {std::move(problem), usage};
    return false;
  };

  std::vector<std::string> positionals;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--", and for an empty word or a lone "-", the word is a positional even if it looks
    // like an option.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      positionals.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (entry->tagOptions && arg == "--v1") {
      command.v1 = true;
    } else if (entry->tagOptions && arg == "--v2") {
      command.v2 = true;
    } else if (entry->dryRunOption && arg == "--dry-run") {
      command.dryRun = true;
    } else if (IsCodePageOption(arg)) {
      std::string problem;
      if (!ReadCodePage(args, i, command, problem)) return fail(problem);
    } else if (entry->rowsOption && (arg == "--rows" || arg.starts_with("--rows="))) {
      // Both "--rows FILE" and "--rows=FILE" are read; the substr skips the seven characters of
      // "--rows=".
      if (arg == "--rows") {
        if (i + 1 == args.size()) return fail("--rows needs a file name");
        command.rowsFile = args[++i];
      } else {
        command.rowsFile = arg.substr(7);
      }
      // Catches "--rows=" with nothing after it, and an empty next argument in the spaced form.
      if (command.rowsFile.empty()) return fail("--rows needs a file name");
    } else {
      return fail(std::string("unknown option ") + Quoted(arg) + " for " + entry->name);
    }
  }

  // Null slots in the table do not count, so scan needs 1 and copy needs 2.
  std::size_t needed = 0;
  for (const char* p : entry->positionals)
    if (p) ++needed;
  // Indexing at positionals.size() is in range because it is below `needed`, at most 2. For copy
  // with only "DIR", size 1 names the missing "METHOD".
  if (positionals.size() < needed)
    return fail(std::string("missing ") + entry->positionals[positionals.size()]);
  // Only the first surplus word is named in the message.
  if (positionals.size() > needed)
    return fail("unexpected argument " + Quoted(positionals[needed]));

  // The environment is consulted only when no --codepage was given; an empty value counts as
  // unset.
  if (!command.codePage && environment && *environment) {
    command.codePage = platform::TCodePage::Find(environment);
    if (!command.codePage)
      return fail("unknown code page " + Quoted(environment) + " in TESSALINE_CODEPAGE (" +
                  platform::TCodePage::Choices() + "; also cpN, windows-N or the iconv name)");
  }
  // Recode needs a page, whether it came from the option or from the environment.
  if (entry->kind == TCommandKind::Recode && !command.codePage)
    return fail("recode needs the code page the tags were written in: --codepage N (" +
                platform::TCodePage::Choices() + ")");

  // Help and Version returned earlier, so every kind reaching here has the positional count
  // checked above.
  switch (entry->kind) {
    case TCommandKind::Write:
      // For write, the single positional is the row file itself, not a folder.
      command.rowsFile = positionals[0];
      break;
    case TCommandKind::Copy:
    case TCommandKind::Rename: {
      command.dir = positionals[0];
      const bool copy = entry->kind == TCommandKind::Copy;
      // The word is looked up in the table of the command actually named, so "artist-folder" is
      // accepted for copy but not for rename.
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
    // Scan, Strip and Recode, the commands whose one positional is DIR.
    default:
      command.dir = positionals[0];
      break;
  }
  return true;
}

std::string VersionText() { return core::AppTitle; }

// Raw string literals are spliced with kProgram, so the program name appears wherever the text
// names it; the doubled backslashes inside the raw text print as doubled backslashes.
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
  recode DIR --codepage N [--dry-run]
                                 Convert the legacy text of every *.mp3 under DIR to Unicode:
                                 each ID3v2 frame of the seven columns stored as ISO-8859-1
                                 (encoding 0) with bytes above 0x7F is read in code page N and
                                 written as UTF-16 (version 2.3) or UTF-8 (2.4). Every other
                                 frame and the ID3v1 tag stay as they are. --dry-run prints a
                                 line per file: the file, the frames, what would happen.
  undo                           Take back the last batch not yet undone (write, strip, copy,
                                 rename, recode, or the window's Update and Remove), even after a
                                 restart: old tags written back, renames reversed, copies and
                                 the folders made for them removed. A file changed since the
                                 batch is left as it is and named. The last 10 batches are
                                 kept, in $XDG_STATE_HOME/tessaline (~/.local/state/tessaline).
  history                        List the kept batches, newest first: when, what, how many
                                 files, and whether undone.

Options:
  --codepage N      the code page of legacy text, before the command or among its options:
                    the ID3v1 tag (read and written) and ID3v2 frames stored as ISO-8859-1
                    (read). N: 1250 Central European, 1251 Cyrillic, 1252 Western European
                    (the default), 1253 Greek, 1254 Turkish, 1255 Hebrew, 1256 Arabic,
                    1257 Baltic, 1258 Vietnamese, 874 Thai, 932 Japanese (Shift_JIS),
                    936 Simplified Chinese (GBK), 949 Korean (EUC-KR), 950 Traditional
                    Chinese (Big5); also cpN, windows-N or the iconv name. Bytes the page
                    does not assign show as U+FFFD and are kept when their cell is not
                    edited. Without it, TESSALINE_CODEPAGE in the environment names the page.
  --v1, --v2        the tags write and strip work on; without either they change nothing
  --rows ROWS.tsv   copy and rename take their rows from this file (as scan prints it)
                    instead of scanning DIR; rename then does not use DIR
  --dry-run         copy, rename and recode print their plan and touch nothing: a line per row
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
