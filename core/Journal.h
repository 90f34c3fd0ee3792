#pragma once
// The batch journal: what a command that changes many files (Update, Remove, the command line's
// write and strip, Copy&Rename, an undo) does to them, kept durable before any file is touched,
// so that a batch cut short by a crash can be taken back at the next start, and kept after it
// ends, so that it can be undone later (Undo.h).
//
// Journals live in the state folder ($XDG_STATE_HOME/tessaline, by default
// ~/.local/state/tessaline), one file per batch, named by the time it began and its process:
//   batch-<time>-<process>.journal   running, or cut short by a crash (recovered at the next start)
//   batch-<time>-<process>.done      ended; the newest not undone is what an undo takes back
//   batch-<time>-<process>.undone    ended, then undone
//   ... .failed                      a recovery could not put every file back: kept for inspection
// The bytes are JournalFormat.h's. Only tag regions go in, never audio. The last kKeptJournals
// ended batches are kept, and no more than kKeptBytes of them (the newest always): the oldest
// goes first, its file reused for the next journal when it is small.
//
//   core::TStateLock lock;                    // one batch at a time
//   core::TJournal journal;
//   if (!journal.Create(core::StateFolder(), "Update")) { /* refuse: nothing touched */ }
//   journal.Add(edit, write.TemporaryName());   // for each planned edit
//   journal.Sync();                             // then write the files, flush them
//   journal.Done(files);

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/JournalFormat.h"
#include "platform/FileEdit.h"

namespace core {

inline constexpr std::size_t kKeptJournals = 10;
inline constexpr std::uint64_t kKeptBytes = 1ull << 30;

// The folder journals live in: $XDG_STATE_HOME/tessaline, or ~/.local/state/tessaline when that
// variable is unset or not absolute. Created on demand by TJournal::Create.
std::string StateFolder();

// The file name's endings of journals in each state.
inline constexpr std::string_view kRunningSuffix = ".journal";
inline constexpr std::string_view kDoneSuffix = ".done";
inline constexpr std::string_view kUndoneSuffix = ".undone";

// The journals in `folder` whose names end in `suffix`, as whole paths, oldest first.
std::vector<std::string> JournalsIn(const std::string& folder, std::string_view suffix);

// The lock one batch at a time holds (a file "lock" in the state folder): taken when made,
// waiting while another process's batch runs; released when destroyed.
class TStateLock {
 public:
  explicit TStateLock(const std::string& folder);
  ~TStateLock();
  TStateLock(const TStateLock&) = delete;
  TStateLock& operator=(const TStateLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

class TJournal {
 public:
  TJournal() = default;
  // A journal not marked done stays on disk for recovery; only its lock is released.
  ~TJournal();
  TJournal(const TJournal&) = delete;
  TJournal& operator=(const TJournal&) = delete;

  // Creates a new journal of `command` in `folder` (made with its parents when missing) and
  // locks it; for an undo, `undoes` is the file name of the journal it takes back. Drops the
  // oldest ended journals beyond what is kept. False, with Error() telling why, when it cannot
  // be created.
  bool Create(const std::string& folder, std::string_view command, std::string_view undoes = {});
  // Append one record each (not yet durable; written on when many are waiting, false when that
  // write fails). `temporary` is the temporary file a rewrite will use, empty in place.
  bool Add(const platform::TFileEdit& edit, std::string_view temporary);
  bool AddRename(std::string_view from, std::string_view to,
                 const platform::TFileIdentity& identity);
  bool AddCreated(std::string_view name, const platform::TFileIdentity& identity);
  bool AddFolder(std::string_view name);
  // Makes every record added so far durable. False (Error() tells why) when it could not be:
  // the files those records name must not be written.
  bool Sync();
  // Every file the journal names so far is written and flushed: a crash from now on takes back
  // only what is added after (a commit record, durable).
  bool Commit();
  // Marks the batch done, of `files` files, durably, and keeps it as the newest ended batch. An
  // undo's journal instead marks the batch it took back undone and goes.
  bool Done(std::uint64_t files);
  // The bytes written to the journal.
  std::uint64_t Size() const { return size_; }

  const std::string& Name() const { return name_; }
  // Why the last step failed: a text for the user.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& what);
  // Writes the pending records on when enough wait; false when that write failed.
  bool Added();
  // Writes the pending records to the journal and starts their way to the disk, unflushed.
  bool WritePending();
  // Drops the oldest ended journals beyond what is kept. True when one of them, small enough,
  // is open and locked as fd_ under the name name_, for Create to write over.
  bool Reuse(const std::string& folder);
  // Opens and locks the ended journal `old` and renames it to name_; false, fd_ closed, when any
  // step fails.
  bool Take(const std::string& old);

  std::string name_;
  std::string undoes_;
  int fd_ = -1;
  bool newFolder_ = false;
  bool named_ = false;      // the journal's name is durable
  std::uint64_t size_ = 0;  // bytes written to it
  TRecordWriter records_;
  std::string pending_;  // records not yet written
  std::string error_;
};

// Marks the ended batch `journal` (a whole path ending in ".done") undone.
bool MarkUndone(const std::string& journal);

}  // namespace core
