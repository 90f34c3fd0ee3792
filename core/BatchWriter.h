#pragma once
// Writes the planned edits of a batch (platform::TFileEdit, one per file) and its renames so
// that a crash at any point leaves every file whole and the batch can be taken back, at the cost
// of a few flushes per batch instead of one per file:
//
//   1. the old bytes of every region to be overwritten, and every rename, go into the journal,
//      made durable with one flush; a batch whose journal cannot be written changes no file;
//   2. the files are written: in place, or a rewrite's temporary file, none flushed on its own;
//   3. when there are rewrites, one flush per file system touched (syncfs), then the temporary
//      files are renamed over their files; then the queued renames are made;
//   4. at the end, one flush per file system touched, then the journal is marked done and kept
//      for an undo (Undo.h).
// Edits queue up to a bound (files and bytes) and then go through steps 1 to 3 together; the
// flush of step 4 serves every queue of the batch, as the journal keeps the old bytes of them all
// until it is done. A journal grown by its bound is committed (after a flush): a crash then takes
// back only what came after. One batch runs at a time (TStateLock).
//
//   core::TBatchWriter writer;
//   if (!writer.Begin("Update")) { /* report writer.Error(): nothing was written */ }
//   writer.Add(std::move(edit));   // for each file
//   writer.End();                  // then report writer.Failures()

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/Journal.h"
#include "platform/FileEdit.h"

namespace core {

// A file a command did not write, and why.
struct TFileFailure {
  std::string file;
  std::string why;
};

// The reason a file was not written, for the user, from the errno value `err`.
std::string WhyNotWritten(int err);

// The text of one message naming `failures`, each file once with its first reason: "<command>: ",
// the count and `one` or `many` (" file was not copied:"), then a line per file for the first 20,
// then how many more. Empty when there are none.
std::string FailureReport(const std::string& command, const std::vector<TFileFailure>& failures,
                          std::string_view one, std::string_view many);

class TBatchWriter {
 public:
  // Journals go to `stateFolder`. A queue is written once it holds `maxQueued` edits (0: 4 096)
  // or 4 MiB of old and new bytes.
  explicit TBatchWriter(std::string stateFolder = StateFolder(), std::size_t maxQueued = 0);

  // Takes the state folder's lock (waiting while another process's batch runs) and creates the
  // journal of `command` ("Update", "write", ...; for an undo, "Undo" and the file name of the
  // journal it takes back). False, with Error() telling why, when it cannot be: nothing may be
  // written then.
  bool Begin(std::string_view command, std::string_view undoes = {});
  // Takes the state folder's lock now, before Begin (which takes it otherwise): for a caller
  // that chooses what to do from the state folder.
  void Lock();
  // An edit to plan into, its strings' storage kept from an edit written before, so a long batch
  // allocates nothing new once its first queue is written.
  platform::TFileEdit Recycled();
  // Queues one planned edit (one that changes nothing is dropped) and adds its record to the
  // journal; the queue is written when it is full, but not while `followed`: the next edit is one
  // of the same file, planned on it as it is now. False, the queue dropped unwritten, when the
  // journal could not be written.
  bool Add(platform::TFileEdit edit, bool followed = false);
  // Writes the queue: steps 1 to 3. Edits of the same file must be flushed apart (a pass over
  // the files ends with Flush), but for one that directly follows an edit of its file in place
  // that keeps the file's size, both planned on the file as it was (the ID3v2 tag at the start,
  // then the ID3v1 trailer at the end): it is written on what the first left. False, nothing of
  // the queue written and Error() telling why, when the journal could not be written.
  bool Flush();
  // Queues the rename of `from` (the file `identity` names) to `to`, after the queue's edits:
  // journaled before it is made; refused when `from` is no longer that file or `to` is taken.
  // False when the journal could not be written.
  bool AddRename(const std::string& from, const std::string& to,
                 const platform::TFileIdentity& identity);
  // Records a file (a copy) or a folder the batch has made, so that an undo removes it. False
  // when the journal could not be written.
  bool AddCreated(const std::string& name);
  bool AddFolder(const std::string& name);
  // Flush, then step 4: the file systems flushed, the journal marked done. False, Error() telling
  // why, when the queue could not be written or a flush failed; after a failed flush the journal
  // is kept, so the next start takes back what the batch wrote.
  bool End();

  // Asked between the files of a queue as Flush writes them, and before each queued rename: once
  // it answers true, what is queued and not yet written is dropped unwritten (each such file is
  // left as it was, and an undo finds nothing to take back there). The batch then ends as any.
  void StopWhen(std::function<bool()> stop) { stop_ = std::move(stop); }
  // Files whose edits a stop dropped (two edits of a file count once), and renames it dropped.
  std::size_t Dropped() const { return dropped_; }

  // Files whose edit failed (each left as it was), with the reason.
  const std::vector<TFileFailure>& Failures() const { return failures_; }
  // Why the batch stopped, when it did.
  const std::string& Error() const { return error_; }
  // Whether any file was written (or tried) so far.
  bool Started() const { return started_; }
  // The files written, renamed or made so far, each counted once.
  std::size_t Files() const { return files_.size(); }

 private:
  // Sets Error() to "cannot <what>: <errno's text>"; false.
  bool Fail(const char* what);
  // The journal could not be written: the queue is dropped unwritten, Error() says why; false.
  bool Drop();
  // Empties the queue, its edits kept for Recycled.
  void Recycle();
  // Whether the queue holds as many edits or bytes as it may.
  bool Full() const;

  struct TRename {
    std::string from, to;
    platform::TFileIdentity identity;
  };
  // Makes the queued renames.
  void RenameQueued();

  // Whether StopWhen's predicate asked to stop; once it has, it is not asked again.
  bool Stopping();

  std::string folder_;
  std::function<bool()> stop_;
  bool stopping_ = false;
  std::size_t dropped_ = 0;
  std::unique_ptr<TStateLock> lock_;
  TJournal journal_;
  bool begun_ = false;
  bool started_ = false;
  std::size_t maxQueued_;
  bool awaitingFollower_ = false;  // the last edit queued was Add'ed as `followed`
  std::vector<platform::TFileEdit> queue_;
  std::vector<platform::TEditWrite> writes_;  // one per queued edit, pointing at it
  std::vector<platform::TFileEdit> spare_;    // written edits, cleared, for Recycled
  std::size_t queuedBytes_ = 0;
  std::uint64_t committedAt_ = 0;  // the journal's size at its last commit
  std::vector<TRename> renames_;
  std::unordered_set<std::string> files_;
  std::vector<TFileFailure> failures_;
  std::string error_;
  // One folder of each file system written since the last flush, by device.
  std::map<std::uint64_t, std::string> unsynced_;
};

}  // namespace core
