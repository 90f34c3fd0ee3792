#include "cli/Commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>
#include <vector>

#include "cli/Escapes.h"
#include "cli/RowFile.h"
#include "core/BatchCommands.h"
#include "core/CopyRename.h"
#include "core/Journal.h"
#include "core/Recode.h"
#include "core/Scan.h"
#include "core/TrackList.h"
#include "core/Undo.h"
#include "platform/Text.h"

namespace cli {

namespace {

// Rows are written out in chunks of about this size: small enough to stay in the cache.
constexpr std::size_t kOutputChunk = 64 * 1024;

void PrintLine(std::FILE* err, const std::string& line) {
  std::fputs(line.c_str(), err);
  std::fputc('\n', err);
}

// Reads the file `name` through `reader`, a piece at a time, up to its end or to the reader's
// refusal. False, with the system's reason, when the file cannot be read.
bool ReadInPieces(const std::string& name, TRowFileReader& reader, std::string& reason) {
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  std::vector<char> buffer(std::size_t{1} << 16);
  bool read = true;
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = std::strerror(errno);
      read = false;
      break;
    }
    if (got == 0) {
      reader.End();
      break;
    }
    if (!reader.Read({buffer.data(), static_cast<std::size_t>(got)})) break;
  }
  close(fd);
  return read;
}

class TRunner {
 public:
  TRunner(const TCommand& command, TConsoleInterface& ui, core::TTrackList& list, std::FILE* out,
          std::FILE* err)
      : command_(command), ui_(ui), out_(out), err_(err), list_(list), scan_(list, ui) {}

  int Run() {
    switch (command_.kind) {
      case TCommandKind::Help:
        std::fputs(HelpText().c_str(), out_);
        return Flushed();
      case TCommandKind::Version:
        PrintLine(out_, VersionText());
        return Flushed();
      case TCommandKind::Scan:
        return Stopped(Scan());
      case TCommandKind::Write:
        return Stopped(Write());
      case TCommandKind::Strip:
        return Stopped(Strip());
      case TCommandKind::Copy:
      case TCommandKind::Rename:
        return Stopped(CopyOrRename());
      case TCommandKind::Recode:
        return Stopped(Recode());
      case TCommandKind::Undo:
        return Undo();
      case TCommandKind::History:
        return History();
    }
    return ExitUsage;
  }

 private:
  // A command's `status`, unless Ctrl-C asked it to stop: then what it did is printed, and the
  // status is ExitInterrupted.
  int Stopped(int status) {
    if (!ui_.StopRequested()) return status;
    ui_.EraseProgress();
    if (!ui_.Outcome().empty()) PrintLine(err_, "tessaline-cli: " + ui_.Outcome());
    return ExitInterrupted;
  }

  // Search with the command's folder as the path field, then the rows on standard output when
  // `printRows`. ExitDone when the walk went well; else its message is printed after the rows
  // and the status returned.
  int Search(bool printRows) {
    ui_.SetPathText(command_.dir);
    scan_.Search();
    ui_.EraseProgress();
    // Search empties a blank path field before it refuses it, and then lists nothing.
    const bool refused = ui_.PathText().empty();
    const int status = printRows && !refused ? PrintRows() : ExitDone;
    for (const std::string& text : ui_.Messages()) PrintLine(err_, text);
    if (refused) return ExitUsage;
    if (ui_.StopRequested()) return ExitInterrupted;  // the command goes no further
    return ui_.Messages().empty() ? status : ExitFailed;
  }

  int PrintRows() {
    const std::int32_t rows = list_.FoundCount();
    std::string text;
    text.reserve(kOutputChunk + 4096);
    text.append(HeaderLine()).append(1, '\n');
    for (std::int32_t r = 1; r <= rows; ++r) {
      AppendRowLine(text, list_, r);
      if (text.size() >= kOutputChunk) {
        std::fwrite(text.data(), 1, text.size(), out_);
        text.clear();
      }
    }
    std::fwrite(text.data(), 1, text.size(), out_);
    return Flushed();
  }

  int Undo() {
    using TOutcome = core::TUndoReport::TOutcome;
    const core::TUndoReport report = core::UndoLast(core::StateFolder());
    for (const std::string& line : core::UndoReportLines(report))
      PrintLine(err_, "tessaline-cli: " + line);
    if (report.outcome == TOutcome::Nothing) return ExitUsage;
    return report.outcome == TOutcome::Undone && report.left.empty() ? ExitDone : ExitFailed;
  }

  // One line per kept batch, newest first: its start (local time), what it was, its state.
  int History() {
    for (const core::TBatchRecord& batch : core::History(core::StateFolder())) {
      const std::time_t seconds = static_cast<std::time_t>(batch.began / 1000000000);
      std::tm local{};
      localtime_r(&seconds, &local);
      char when[32];
      std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
      std::fprintf(out_, "%s\t%s\t%s\n", when, batch.Label().c_str(),
                   batch.undone ? "undone" : "can be undone");
    }
    return Flushed();
  }

  int Flushed() {
    if (std::fflush(out_) == 0 && !std::ferror(out_)) return ExitDone;
    PrintLine(err_, std::string("tessaline-cli: cannot write to standard output: ") +
                        std::strerror(errno));
    return ExitFailed;
  }

  // Reads the command's row file into the list's rows; on failure prints why and returns false.
  bool ReadRows() {
    TRowFileReader reader(list_);
    std::string reason;
    TUsageError error{"", UsageOf(command_.kind)};
    if (!ReadInPieces(command_.rowsFile, reader, reason)) {
      list_.ClearRows();
      error.problem = "cannot read " + Quoted(command_.rowsFile) + ": " + reason;
      PrintLine(err_, error.Line());
      return false;
    }
    if (reader.Refused()) {
      error.problem = Quoted(command_.rowsFile) + " line " + std::to_string(reader.Error().line) +
                      ": " + reader.Error().problem;
      PrintLine(err_, error.Line());
      return false;
    }
    return true;
  }

  int Scan() { return Search(true); }

  int Write() {
    if (!ReadRows()) return ExitUsage;
    if (ui_.StopRequested()) return ExitInterrupted;
    ui_.GridChanged();
    core::TBatchCommands(list_, ui_, scan_)
        .UpdatePasses({.ID3v1 = command_.v1, .ID3v2 = command_.v2});
    return BatchStatus(0);
  }

  // After a batch: its messages from number `from` on (the files it could not write, a journal
  // it could not keep) printed; ExitFailed when there were any.
  int BatchStatus(std::size_t from) {
    ui_.EraseProgress();
    const auto& messages = ui_.Messages();
    for (std::size_t i = from; i < messages.size(); ++i) PrintLine(err_, messages[i]);
    return messages.size() > from ? ExitFailed : ExitDone;
  }

  int Strip() {
    if (const int status = Search(false); status != ExitDone) return status;
    const std::size_t printed = ui_.Messages().size();
    core::TBatchCommands(list_, ui_, scan_)
        .RemovePasses({.ID3v1 = command_.v1, .ID3v2 = command_.v2});
    return BatchStatus(printed);
  }

  int CopyOrRename() {
    if (!command_.rowsFile.empty()) {
      if (!ReadRows()) return ExitUsage;
      if (ui_.StopRequested()) return ExitInterrupted;
      // A blank folder is refused as a scan refuses it; otherwise the path field holds it as a
      // scan would have left it, trimmed.
      if (platform::Trim(command_.dir).empty()) return Search(false);
      ui_.SetPathText(platform::Trim(command_.dir));
      ui_.GridChanged();
    } else if (const int status = Search(false); status != ExitDone) {
      return status;
    }
    const bool copy = command_.kind == TCommandKind::Copy;
    if (command_.dryRun) return PrintPlan(copy);
    const std::size_t shown = ui_.Messages().size();
    core::TCopyRename run(list_, ui_);
    run.ShowFailures(false);
    run.Run(copy ? command_.method : core::cmCopyingDisabled,
            copy ? core::rmNoneChosen : command_.method, ui_.PathText());
    const int status = BatchStatus(shown);
    for (const core::TFileFailure& f : run.Failures())
      PrintLine(err_, "tessaline-cli: " + f.file + ": " + f.why);
    return run.Failures().empty() ? status : ExitFailed;
  }

  int Recode() {
    if (const int status = Search(false); status != ExitDone) return status;
    if (command_.dryRun) return PrintPlan(core::PlanRecode(list_));
    const std::size_t shown = ui_.Messages().size();
    core::TRecode run(list_, ui_);
    run.Run();
    const int status = BatchStatus(shown);
    if (!ui_.Outcome().empty()) PrintLine(err_, "tessaline-cli: " + ui_.Outcome());
    return status;
  }

  // The plan of the copy or rename, a line per row: old path, new path, state.
  int PrintPlan(bool copy) {
    return PrintPlan(
        copy
            ? core::PlanCopy(list_, static_cast<core::TCopyMethod>(command_.method), ui_.PathText())
            : core::PlanRename(list_, static_cast<core::TRenameMethod>(command_.method)));
  }
  // A plan, a line per row: its file, its new name (the frames for a recode), its state.
  int PrintPlan(const std::vector<core::TPlanRow>& plan) {
    std::string text;
    for (const core::TPlanRow& p : plan) {
      text.append(Escape(p.from)).append(1, '\t').append(Escape(p.to)).append(1, '\t');
      text.append(core::StateText(p)).append(1, '\n');
      if (text.size() >= kOutputChunk) {
        std::fwrite(text.data(), 1, text.size(), out_);
        text.clear();
      }
    }
    std::fwrite(text.data(), 1, text.size(), out_);
    return Flushed();
  }

  const TCommand& command_;
  TConsoleInterface& ui_;
  std::FILE* out_;
  std::FILE* err_;
  core::TTrackList& list_;
  core::TScan scan_;
};

}  // namespace

bool StopsOnInterrupt(TCommandKind kind) {
  switch (kind) {
    case TCommandKind::Scan:
    case TCommandKind::Write:
    case TCommandKind::Strip:
    case TCommandKind::Copy:
    case TCommandKind::Rename:
    case TCommandKind::Recode:
      return true;
    default:
      return false;
  }
}

int RunCommand(const TCommand& command, TConsoleInterface& ui, core::TTrackList& list,
               std::FILE* out, std::FILE* err) {
  if (command.codePage) list.SetCodePage(*command.codePage);
  return TRunner(command, ui, list, out, err).Run();
}

}  // namespace cli
