#pragma once
// Undo: the batches kept in the state folder (Journal.h), newest first, and taking back the
// newest one not yet undone: old tag regions written back (in place, or the file rewritten when
// its tag grew), renames reversed, the copies and folders it made removed. The undo is a batch
// of its own, journaled like any, so a crash during it is taken back at the next start and the
// undo can be run again. A file changed since the batch (its region no longer holds what the
// batch wrote, its name no longer the file, a copy no longer as made) is left as it is and named.
//
//   const core::TUndoReport report = core::UndoLast(core::StateFolder());
//   for (const std::string& line : core::UndoReportLines(report)) { /* tell the user */ }

#include <cstdint>
#include <string>
#include <vector>

#include "core/BatchWriter.h"

namespace core {

// One batch kept in the state folder.
struct TBatchRecord {
  std::string journal;  // its journal's whole path
  std::string command;  // "Update", "Remove", "Copy", "Rename", ...
  std::uint64_t files = 0;
  std::int64_t began = 0;  // nanoseconds since the epoch
  bool undone = false;
  // "Update of 1 240 files"
  std::string Label() const;
};

// The batches kept, newest first: ended ones, then undone ones among them by time.
std::vector<TBatchRecord> History(const std::string& folder);
// The batch an undo takes back now: the newest ended one not undone; none when there is none.
// An ended journal never changes under its name, so a `batch` read before from the same journal
// is kept as it is, unread: asking again costs a listing of the folder.
bool LastUndoable(const std::string& folder, TBatchRecord& batch);

struct TUndoReport {
  enum class TOutcome {
    Nothing,  // no batch to undo
    Refused,  // its journal is damaged: nothing touched, the journal kept aside (error says)
    Moved,    // another batch is the newest now, not the one expected: nothing touched
    Stopped,  // the undo's own journal could not be written (error says); what was undone stays
    Undone,   // the batch is taken back, but for the files in `left`
  } outcome = TOutcome::Nothing;
  TBatchRecord batch;
  std::size_t undone = 0;          // files taken back
  std::vector<TFileFailure> left;  // files left as they are, and why
  std::vector<std::string> gone;   // files the batch made that were no longer there
  std::string error;
};

// Takes back the newest batch not yet undone in `folder`. With `expected` (a journal's path, as
// LastUndoable gave it when the user was asked), only that batch: when another batch has become
// the newest since, nothing is touched and the outcome is Moved.
TUndoReport UndoLast(const std::string& folder, const std::string& expected = {});

// What to tell the user of `report`: a first line, then one per file left or gone.
std::vector<std::string> UndoReportLines(const TUndoReport& report);

// `n` with its digits in groups of three: "1 240".
std::string GroupedNumber(std::uint64_t n);

}  // namespace core
