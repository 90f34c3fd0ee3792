#pragma once
// The batch journal: what a command that writes many files (Update, Remove, the command line's
// write and strip) is about to change, kept durable before any file is touched, so that a batch
// cut short by a crash can be taken back at the next start.
//
// A journal is one file in the state folder ($XDG_STATE_HOME/tessaline, by default
// ~/.local/state/tessaline) named "batch-<time>-<process>.journal". It holds, for every file the
// batch edits, the file's name and identity before the edit (device, inode, size, modification
// time), the region the edit replaces with its old bytes, the length and a checksum of the new
// bytes, and for a rewrite the name of its temporary file. Only tag regions go in, never audio,
// and a long batch commits what it has written when its journal grows past a bound, so the
// journal stays small; a crash then takes back the files since that commit.
// Each record carries its own checksum, so a record cut short by a crash is seen and ignored.
// A batch holds a lock on its journal while it runs; a journal that ends in the "done" record,
// or that another process holds, is not recovered.
//
//   core::TJournal journal;
//   if (!journal.Create(core::StateFolder())) { /* refuse the batch: nothing touched */ }
//   journal.Add(edit, write.TemporaryName());   // for each planned edit
//   journal.Sync();                             // then write the files, flush them
//   journal.Done();

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileEdit.h"

namespace core {

// The folder journals live in: $XDG_STATE_HOME/tessaline, or ~/.local/state/tessaline when that
// variable is unset or not absolute. Created on demand by TJournal::Create.
std::string StateFolder();

class TJournal {
 public:
  TJournal() = default;
  // A journal not marked done stays on disk for recovery; only its lock is released.
  ~TJournal();
  TJournal(const TJournal&) = delete;
  TJournal& operator=(const TJournal&) = delete;

  // Creates a new journal in `folder` (made with its parents when missing) and locks it. False,
  // with Error() telling why, when it cannot be.
  bool Create(const std::string& folder);
  // Appends the record of one planned edit (not yet durable; written on when many are waiting,
  // false when that write fails). `temporary` is the temporary file a rewrite will use, empty
  // for an edit in place.
  bool Add(const platform::TFileEdit& edit, const std::string& temporary);
  // Makes every record added so far durable. False (Error() tells why) when it could not be:
  // the files those records name must not be written.
  bool Sync();
  // Ends the journal's part so far: every file it names is written and flushed, so its records
  // are dropped (durably); a crash from now on takes back only the files added after. Keeps a
  // long batch's journal small.
  bool Commit();
  // Marks the batch done and durable, then removes the journal.
  bool Done();
  // The bytes the journal holds on disk.
  std::uint64_t Size() const { return size_; }

  const std::string& Name() const { return name_; }
  // Why the last step failed: a text for the user.
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& what);
  bool Append(char type, const std::string& payload);
  // Appends a record of `type` whose payload `put` appends to the string it is given.
  template <typename PutPayload>
  bool Record(char type, PutPayload put);
  // Writes the pending records to the journal and starts their way to the disk, unflushed.
  bool WritePending();

  std::string name_;
  int fd_ = -1;
  bool newFolder_ = false;
  bool named_ = false;      // the journal's name is durable
  std::uint64_t size_ = 0;  // bytes written to it
  std::string pending_;     // records not yet written
  std::string error_;
};

// What recovery did with one file a journal named.
struct TRecovered {
  std::string file;
  enum class TState {
    Restored,   // its old bytes are back
    Untouched,  // the batch had not written it yet: nothing to do
    Changed,    // not as the batch left it (changed since, moved, gone): left as it is
    Failed,     // its old bytes could not be put back
  } state;
  std::string why;  // for Failed: the system's reason
};

// Takes back every batch whose journal in `folder` was left unfinished (a crash, a kill) and is
// not held by a running process: each file it names that is still as the batch left it (same
// file, the new bytes in its region, or the region torn half way) gets its old bytes back; a
// rewrite's temporary file left behind is removed. A journal whose every file is done with is
// removed; one with a file that could not be restored is kept, renamed to end in ".failed", for
// inspection. Corrupt records end the journal's reading (the records before them count).
std::vector<TRecovered> RecoverJournals(const std::string& folder);

// The lines that tell a user what RecoverJournals did; none when nothing was to be done.
std::vector<std::string> RecoveryReport(const std::vector<TRecovered>& recovered);

}  // namespace core
