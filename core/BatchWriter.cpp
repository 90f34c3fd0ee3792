#include "core/BatchWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

namespace core {

namespace {

// A queue is written when it holds this many edits or bytes (old and new regions together). The
// byte bound is kept small: the queue's strings are reused from one queue to the next, and memory
// touched for the first time costs more than the journal's flush a queue adds (500 tags with 48 KB
// covers: 6 700 page faults under 32 MiB, 2 900 under 4 MiB, for six more flushes).
constexpr std::size_t kQueuedEdits = 4096;
constexpr std::size_t kMaxQueuedBytes = 4u << 20;
// A journal that grows by this much since its last commit is committed after the queue that made
// it so is written: a crash takes back the batch whole up to this size, and the files since the
// last commit beyond. An undo still takes back the whole batch.
constexpr std::uint64_t kMaxJournal = 256u << 20;

// For crash tests: TESSALINE_CRASH_AT names a step ("journaled", "torn", "written", "synced",
// "renamed") at which the process ends at once, as if killed; "step#2" ends it the second time
// the batch reaches that step (a second region written in place, or a second queue).
bool CrashAt(const char* step) {
  static const char* const at = std::getenv("TESSALINE_CRASH_AT");
  if (!at) return false;
  const std::string_view wanted = at;
  const std::size_t hash = wanted.find('#');
  if (wanted.substr(0, hash) != step) return false;
  static int reached = 0;
  const int times = hash == std::string_view::npos ? 1 : std::atoi(at + hash + 1);
  return ++reached == times;
}

void Crash(const char* step) {
  if (CrashAt(step)) ::_exit(86);
}

// The folder of `file`: it stays where it is when the batch renames the file.
std::string FolderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
}

// One folder of each file system the edits touched.
std::map<std::uint64_t, std::string> FileSystems(const std::vector<platform::TFileEdit>& edits,
                                                 const std::vector<bool>& touched) {
  std::map<std::uint64_t, std::string> systems;
  for (std::size_t i = 0; i < edits.size(); ++i)
    if (touched[i]) systems.emplace(edits[i].before.device, FolderOf(edits[i].name));
  return systems;
}

// Flushes every file system of `systems` and forgets them. False, errno set, when a flush failed:
// what was written there may not be on the disk.
bool SyncAll(std::map<std::uint64_t, std::string>& systems) {
  if (systems.empty()) return true;
  bool synced = true;
  int err = 0;
  for (const auto& [device, name] : systems) {
    if (!platform::SyncFileSystem(name) && synced) {
      synced = false;
      err = errno;
    }
  }
  systems.clear();
  Crash("synced");
  errno = err;
  return synced;
}

}  // namespace

std::string WhyNotWritten(int err) {
  if (err == ESTALE) return "changed by another program since it was read";
  // A plan that failed with no system error: a tag its layout keeps from being written.
  if (err == 0) return "its tag cannot be written in the layout it has";
  return std::strerror(err);
}

std::string FailureReport(const std::string& command, const std::vector<TFileFailure>& failures,
                          std::string_view one, std::string_view many) {
  std::vector<const TFileFailure*> files;
  std::unordered_set<std::string_view> named;
  for (const TFileFailure& f : failures)
    if (named.insert(f.file).second) files.push_back(&f);
  if (files.empty()) return {};
  constexpr std::size_t kShown = 20;
  std::string text = command + ": " + std::to_string(files.size());
  text += files.size() == 1 ? one : many;
  for (std::size_t i = 0; i < files.size() && i < kShown; ++i)
    text += "\n" + files[i]->file + ": " + files[i]->why;
  if (files.size() > kShown)
    text += "\n... and " + std::to_string(files.size() - kShown) + " more.";
  return text;
}

TBatchWriter::TBatchWriter(std::string stateFolder, std::size_t maxQueued)
    : folder_(std::move(stateFolder)), maxQueued_(maxQueued ? maxQueued : kQueuedEdits) {
  // Room for a whole queue and the edit that may follow its last: a queued edit never moves, as
  // its write points at it.
  queue_.reserve(maxQueued_ + 1);
  writes_.reserve(maxQueued_ + 1);
}

bool TBatchWriter::Begin(std::string_view command, std::string_view undoes) {
  Lock();
  begun_ = journal_.Create(folder_, command, undoes);
  if (!begun_) error_ = journal_.Error();
  return begun_;
}

void TBatchWriter::Lock() {
  if (!lock_) lock_ = std::make_unique<TStateLock>(folder_);
}

bool TBatchWriter::AddRename(const std::string& from, const std::string& to,
                             const platform::TFileIdentity& identity) {
  if (!begun_) return false;
  renames_.push_back({from, to, identity});
  if (!journal_.AddRename(from, to, identity)) return Drop();
  return renames_.size() < maxQueued_ ? true : Flush();
}

bool TBatchWriter::AddCreated(const std::string& name) {
  platform::File file;
  if (!begun_ || !file.Open(name, platform::File::Mode::Read)) return false;
  const platform::TFileIdentity made = file.IdentityAtOpen();
  unsynced_.emplace(made.device, FolderOf(name));
  files_.insert(name);
  return journal_.AddCreated(name, made) || Drop();
}

bool TBatchWriter::AddFolder(const std::string& name) {
  return begun_ && (journal_.AddFolder(name) || Drop());
}

bool TBatchWriter::Stopping() {
  if (!stopping_ && stop_) stopping_ = stop_();
  return stopping_;
}

void TBatchWriter::RenameQueued() {
  for (const TRename& r : renames_) {
    if (Stopping()) {
      ++dropped_;
      continue;
    }
    platform::File file;
    errno = 0;
    if (!file.Open(r.from, platform::File::Mode::Read) ||
        !file.IdentityAtOpen().SameFile(r.identity)) {
      failures_.push_back({r.from, WhyNotWritten(errno ? errno : ESTALE)});
      continue;
    }
    file.Close();
    if (platform::MoveFileNoReplace(r.from, r.to))
      files_.insert(r.to);
    else
      failures_.push_back({r.from, "not renamed to " + r.to + ": " + WhyNotWritten(errno)});
  }
  renames_.clear();
}

platform::TFileEdit TBatchWriter::Recycled() {
  if (spare_.empty()) return {};
  platform::TFileEdit edit = std::move(spare_.back());
  spare_.pop_back();
  return edit;
}

bool TBatchWriter::Add(platform::TFileEdit edit, bool followed) {
  // The edit that follows its file's first joins the queue even when that one filled it.
  const bool follower = std::exchange(awaitingFollower_, false);
  if (edit.Empty()) {
    edit.Clear();
    spare_.push_back(std::move(edit));
    return true;
  }
  if (!begun_) return false;
  if (!follower && Full() && !Flush()) return false;
  queuedBytes_ += edit.old.size() + edit.replacement.size();
  queue_.push_back(std::move(edit));
  writes_.emplace_back(queue_.back());
  // Journaled as it is planned: the journal's writes go on while the next files are planned.
  if (!journal_.Add(queue_.back(), writes_.back().TemporaryName())) return Drop();
  awaitingFollower_ = followed;
  return followed || !Full() ? true : Flush();
}

bool TBatchWriter::Full() const {
  return queue_.size() >= maxQueued_ || queuedBytes_ >= kMaxQueuedBytes;
}

bool TBatchWriter::Drop() {
  error_ = journal_.Error();
  Recycle();
  renames_.clear();
  return false;
}

void TBatchWriter::Recycle() {
  awaitingFollower_ = false;
  writes_.clear();  // they point at the edits
  for (platform::TFileEdit& edit : queue_) {
    edit.Clear();
    spare_.push_back(std::move(edit));
  }
  queue_.clear();
  queuedBytes_ = 0;
}

bool TBatchWriter::Flush() {
  if (queue_.empty() && renames_.empty()) return begun_;
  if (!journal_.Sync()) return Drop();
  std::vector<platform::TFileEdit>& edits = queue_;
  std::vector<platform::TEditWrite>& writes = writes_;
  Crash("journaled");
  started_ = true;

  std::vector<bool> written(edits.size(), false);
  bool rewrites = false;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    // A stop leaves the files not yet written untouched; their journal records find them so.
    if (Stopping()) {
      // Counted by file: a file's two edits lie next to each other.
      for (std::size_t j = i; j < edits.size(); ++j)
        if (j == i || edits[j].name != edits[j - 1].name) ++dropped_;
      break;
    }
    if (edits[i].InPlace() && edits[i].replacement.size() > 1 && CrashAt("torn")) {
      // Half the region written, then the end: a write torn by a crash.
      platform::TFileEdit half = edits[i];
      half.replacement.resize(half.replacement.size() / 2);
      half.old.resize(half.replacement.size());
      platform::TEditWrite(half).Run(platform::TSync::Now);
      ::_exit(86);
    }
    // The second edit of a file, planned on it before the first was written in place: it is
    // checked against what that write left (the same file and size, a new modification time).
    if (i > 0 && written[i - 1] && edits[i].name == edits[i - 1].name &&
        edits[i].before == edits[i - 1].before && edits[i - 1].InPlace()) {
      const platform::TFileIdentity& left = writes[i - 1].IdentityAfter();
      if (left.SameFile(edits[i].before) && left.size == edits[i].before.size)
        edits[i].before = left;
    }
    written[i] = writes[i].Run(platform::TSync::Later);
    if (written[i])
      files_.insert(edits[i].name);
    else
      failures_.push_back({edits[i].name, WhyNotWritten(errno)});
    rewrites |= written[i] && !edits[i].InPlace();
  }
  Crash("written");
  // The files written in place are flushed once for the whole batch (End), or before what must
  // not come earlier: a rename, a commit of the journal.
  unsynced_.merge(FileSystems(edits, written));
  if (rewrites) {
    // A temporary file's bytes are durable before it replaces its file; those that may not be
    // are not renamed (and removed with `writes`).
    if (!SyncAll(unsynced_)) return Fail("flush the files written to disk");
    for (std::size_t i = 0; i < edits.size(); ++i) {
      if (written[i] && !edits[i].InPlace() && !writes[i].Finish())
        failures_.push_back({edits[i].name, WhyNotWritten(errno)});
    }
    unsynced_.merge(FileSystems(edits, written));
  }
  Crash("renamed");
  Recycle();
  RenameQueued();
  if (journal_.Size() - committedAt_ > kMaxJournal) {
    if (!SyncAll(unsynced_)) return Fail("flush the files written to disk");
    if (!journal_.Commit()) {
      error_ = journal_.Error();
      return false;
    }
    committedAt_ = journal_.Size();
  }
  return true;
}

bool TBatchWriter::End() {
  const bool flushed = Flush();
  // Files that may not be on the disk keep the journal: the next start takes them back.
  const bool synced = SyncAll(unsynced_) || Fail("flush the files written to disk");
  if (begun_ && synced) journal_.Done(files_.size());
  begun_ = false;
  lock_.reset();
  return flushed && synced;
}

bool TBatchWriter::Fail(const char* what) {
  error_ = std::string("cannot ") + what + ": " + std::strerror(errno);
  return false;
}

}  // namespace core
