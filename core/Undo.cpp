/*
 * Lists the batches kept as journals in the state folder and takes back the newest ended one.
 * History and LastUndoable build TBatchRecords from journal names and journal summaries. UndoLast
 * locks the folder through a TBatchWriter and checks the chosen journal. It then replays the
 * journal's items newest first as a batch of its own: edits and renames are queued on the writer,
 * and files and folders the batch made are removed after the writer is flushed, before the undo's
 * journal is ended. UndoReportLines turns the resulting report into lines for the user.
 */
#include "core/Undo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "core/Journal.h"
#include "core/Recovery.h"

namespace core {

namespace {

constexpr char kChanged[] = "changed since the batch; left as it is";

// With no '/' in the path, rfind gives npos and npos + 1 wraps to 0, so the whole path is
// returned.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The batch a kept journal holds, from its begin and done records.
TBatchRecord ReadRecord(const std::string& journal, bool undone) {
  TBatchRecord batch;
  batch.journal = journal;
  batch.undone = undone;
  // "batch-<nanoseconds>-<process>.<state>"
  batch.began = std::strtoll(BaseName(journal).c_str() + 6, nullptr, 10);
  const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
  // A journal that cannot be opened still gives a record with its path, state and start time; its
  // command stays empty and its files 0, so Label reads "Batch of 0 files".
  if (fd < 0) return batch;
  const TJournalContents summary = ReadJournalSummary(fd);
  ::close(fd);
  batch.command = summary.command;
  batch.files = summary.files;
  return batch;
}

}  // namespace

std::string GroupedNumber(std::uint64_t n) {
  std::string digits = std::to_string(n);
  // Spaces are inserted from the right, so positions still to the left stay valid: 1240 gets a
  // space at index 1, giving "1 240", and the loop stops at at = 1.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, " ");
  return digits;
}

std::string TBatchRecord::Label() const {
  return (command.empty() ? std::string("Batch") : command) + " of " + GroupedNumber(files) +
         (files == 1 ? " file" : " files");
}

std::vector<TBatchRecord> History(const std::string& folder) {
  std::vector<TBatchRecord> batches;
  for (const std::string& name : JournalsIn(folder, kDoneSuffix))
    batches.push_back(ReadRecord(name, false));
  for (const std::string& name : JournalsIn(folder, kUndoneSuffix))
    batches.push_back(ReadRecord(name, true));
  // Sorted by base name, descending, done and undone journals mixed; the name begins with the
  // batch's start time.
  std::sort(batches.begin(), batches.end(), [](const TBatchRecord& a, const TBatchRecord& b) {
    return BaseName(a.journal) > BaseName(b.journal);
  });
  return batches;
}

bool LastUndoable(const std::string& folder, TBatchRecord& batch) {
  const std::vector<std::string> ended = JournalsIn(folder, kDoneSuffix);
  if (ended.empty()) return false;
  // The newest ended journal is taken as the last one JournalsIn lists; a record already read from
  // that same journal is kept unread.
  if (batch.journal != ended.back()) batch = ReadRecord(ended.back(), false);
  return true;
}

TUndoReport UndoLast(const std::string& folder, const std::string& expected) {
  using TOutcome = TUndoReport::TOutcome;
  TUndoReport report;
  TBatchWriter writer(folder);
  // The choice of the batch and its undo are one step against other processes' batches.
  writer.Lock();
  if (!LastUndoable(folder, report.batch)) return report;
  // An empty `expected` accepts whichever batch is newest.
  if (!expected.empty() && report.batch.journal != expected) {
    report.outcome = TOutcome::Moved;
    return report;
  }
  std::string bytes;
  const std::string& name = report.batch.journal;
  const TJournalContents journal =
      ReadJournal(name, bytes) ? ParseJournal(bytes) : TJournalContents{};
  // A journal that cannot be read, is of unknown form or lacks its done record is renamed aside
  // with ".failed", so it is no longer listed as done and the next undo reaches the batch before
  // it.
  if (!journal.known || !journal.done) {
    report.outcome = TOutcome::Refused;
    const std::string kept = name + ".failed";
    ::rename(name.c_str(), kept.c_str());
    report.error =
        "The journal of the last batch is damaged, so nothing was undone. It is kept as " + kept +
        "; the next undo takes back the batch before it.";
    return report;
  }
  // The undo's own journal is begun, naming the batch it takes back, before any file is touched.
  if (!writer.Begin("Undo", BaseName(name))) {
    report.outcome = TOutcome::Stopped;
    report.error = writer.Error();
    return report;
  }
  report.outcome = TOutcome::Undone;
  // The latest first, each on what the later ones left. Names an edit or rename in the queue
  // touches: planning another edit of one of them waits until the queue is written.
  std::unordered_set<std::string> queued;
  std::unordered_set<std::string> left;  // each file left is named once
  std::vector<const TJournalItem*> made;
  bool going = true;
  // `i-- > 0` walks from the last item to the first and stops as soon as `going` turns false.
  for (std::size_t i = journal.items.size(); going && i-- > 0;) {
    const TJournalItem& item = journal.items[i];
    switch (item.type) {
      case TRecordType::Edit: {
        // A second edit of a name already in the queue must plan against what the queued edit will
        // write, so the queue is written out first.
        if (queued.count(item.edit.name) > 0) {
          going = writer.Flush();
          queued.clear();
          if (!going) break;
        }
        platform::TFileEdit back = writer.Recycled();
        const TBackState state = PlanTakeBack(item, back);
        if (state == TBackState::Done) {
          queued.insert(item.edit.name);
          going = writer.Add(std::move(back));
        } else if (state != TBackState::Untouched && left.insert(item.edit.name).second) {
          report.left.push_back({item.edit.name, kChanged});
        }
        break;
      }
      case TRecordType::Rename: {
        const TBackState state = RenameState(item);
        if (state == TBackState::Done) {
          queued.insert(item.edit.name);
          // The rename goes back from the name the batch gave (`to`) to the original name.
          going = writer.AddRename(item.to, item.edit.name, item.identity);
        } else if (state == TBackState::Changed) {
          report.left.push_back({item.to, "moved or renamed since the batch; left as it is"});
        }
        break;
      }
      case TRecordType::Created:
      case TRecordType::Folder:
        made.push_back(&item);
        break;
      default:
        break;
    }
  }
  going = going && writer.Flush();
  // What the batch made goes last, the files before their folders.
  std::size_t removed = 0;
  // When something already failed, the loop runs over an empty vector, so nothing the batch made
  // is removed.
  for (const TJournalItem* item : going ? made : std::vector<const TJournalItem*>{}) {
    const std::string& path = item->edit.name;
    if (item->type == TRecordType::Folder) {
      // ENOENT means the folder is already gone, which is not reported.
      if (::rmdir(path.c_str()) != 0 && errno != ENOENT)
        report.left.push_back({path, "a folder the batch made, not empty now; left as it is"});
      continue;
    }
    // Untouched here lands in `gone`; Changed files are kept; only the rest are unlinked and
    // counted.
    const TBackState state = CreatedState(*item);
    if (state == TBackState::Untouched)
      report.gone.push_back(path);
    else if (state == TBackState::Changed)
      report.left.push_back({path, "a file the batch made, changed since; kept"});
    else if (::unlink(path.c_str()) == 0)
      ++removed;
    else
      report.left.push_back({path, std::strerror(errno)});
  }
  const bool ended = writer.End();
  for (const TFileFailure& f : writer.Failures()) report.left.push_back(f);
  // Edited and renamed files count through the writer, plus the removed files; removed folders are
  // not counted.
  report.undone = writer.Files() + removed;
  // A stop leaves what was already taken back in place, and `left` still lists the failures.
  if (!going || !ended) {
    report.outcome = TOutcome::Stopped;
    report.error = writer.Error();
  }
  return report;
}

std::vector<std::string> UndoReportLines(const TUndoReport& report) {
  using TOutcome = TUndoReport::TOutcome;
  std::vector<std::string> lines;
  // Nothing, Refused and Moved return their single line; Stopped and Undone go on to list the
  // files left and gone.
  switch (report.outcome) {
    case TOutcome::Nothing:
      lines.push_back("Nothing to undo: no batch that changed files is kept.");
      return lines;
    case TOutcome::Refused:
      lines.push_back(report.error);
      return lines;
    case TOutcome::Moved:
      lines.push_back("Nothing was undone: another batch, " + report.batch.Label() +
                      ", has ended since and is the one an undo takes back now.");
      return lines;
    case TOutcome::Stopped:
      lines.push_back("Undo of " + report.batch.Label() + " stopped: " + report.error +
                      ". What it took back so far is taken back again at the next start.");
      break;
    case TOutcome::Undone:
      lines.push_back("Undone: " + report.batch.Label() + " (" + GroupedNumber(report.undone) +
                      (report.undone == 1 ? " file" : " files") + " taken back).");
      break;
  }
  if (!report.left.empty())
    lines.push_back(GroupedNumber(report.left.size()) +
                    (report.left.size() == 1 ? " file was" : " files were") + " left as they are:");
  for (const TFileFailure& f : report.left) lines.push_back(f.file + ": " + f.why);
  for (const std::string& g : report.gone)
    lines.push_back(g + ": made by the batch, no longer there.");
  return lines;
}

}  // namespace core
