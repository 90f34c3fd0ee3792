#include "core/Journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

namespace core {

namespace {

constexpr std::string_view kPrefix = "batch-";
// Records are written to the journal (unflushed) once this many bytes are waiting.
constexpr std::size_t kWriteAt = 1u << 20;
// An ended journal dropped from the kept ones is written over by the next batch when it is no
// larger than this (no new room to find on the disk, no old room to give back); a larger one is
// removed.
constexpr std::int64_t kReusedAtMost = 64 << 20;

// pwrite(2) of all `count` bytes at `offset`; false (errno set, ENOSPC for a write of nothing)
// when they could not all be written.
bool WriteAll(int fd, const char* data, std::size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, data, count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    count -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string FolderOf(const std::string& name) { return name.substr(0, name.rfind('/')); }

// `name` with its ending `from` replaced by `to`.
std::string Resuffixed(const std::string& name, std::string_view from, std::string_view to) {
  return name.substr(0, name.size() - from.size()) + std::string(to);
}

std::uint64_t NewId() {
  std::random_device device;
  return (std::uint64_t{device()} << 32 | device()) ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/tessaline";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "/tmp") + "/.local/state/tessaline";
}

std::vector<std::string> JournalsIn(const std::string& folder, std::string_view suffix) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name.size() > kPrefix.size() + suffix.size() && name.substr(0, kPrefix.size()) == kPrefix &&
        name.substr(name.size() - suffix.size()) == suffix)
      names.push_back(folder + "/" + std::string(name));
  }
  ::closedir(dir);
  // The name begins with the time in nanoseconds, always 19 digits: oldest first.
  std::sort(names.begin(), names.end());
  return names;
}

TStateLock::TStateLock(const std::string& folder) {
  if (!MakeFolders(folder)) return;
  fd_ = ::open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(fd_);
    fd_ = -1;
  }
}

TStateLock::~TStateLock() {
  if (fd_ >= 0) ::close(fd_);
}

TJournal::~TJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool TJournal::Fail(const std::string& what) {
  error_ = "cannot " + what + " the batch journal " + name_ + ": " + std::strerror(errno);
  return false;
}

bool TJournal::Reuse(const std::string& folder) {
  std::vector<std::string> kept = JournalsIn(folder, kDoneSuffix);
  for (std::string& name : JournalsIn(folder, kUndoneSuffix)) kept.push_back(std::move(name));
  std::sort(kept.begin(), kept.end());
  // Newest first: the new journal counts as one kept, and the newest ended one always stays.
  std::uint64_t bytes = 0;
  bool reused = false;
  for (std::size_t i = kept.size(); i-- > 0;) {
    struct stat st {};
    if (::stat(kept[i].c_str(), &st) != 0) continue;
    const std::size_t newer = kept.size() - 1 - i;
    bytes += static_cast<std::uint64_t>(st.st_size);
    if (newer + 1 < kKeptJournals && (newer == 0 || bytes <= kKeptBytes)) continue;
    if (!reused && st.st_size <= kReusedAtMost && Take(kept[i]))
      reused = true;
    else
      ::unlink(kept[i].c_str());
  }
  return reused;
}

bool TJournal::Take(const std::string& old) {
  // Opened and locked before it gets the new name: a recovery starting meanwhile in another
  // process passes over a journal that is locked.
  fd_ = ::open(old.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0 && ::rename(old.c_str(), name_.c_str()) == 0)
    return true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  return false;
}

bool TJournal::Create(const std::string& folder, std::string_view command,
                      std::string_view undoes) {
  struct stat st;
  newFolder_ = ::stat(folder.c_str(), &st) != 0;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  name_ = folder + "/" + std::string(kPrefix) +
          std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + "-" +
          std::to_string(::getpid()) + std::string(kRunningSuffix);
  undoes_ = undoes;
  if (!MakeFolders(folder)) return Fail("create the folder of");
  // A reused journal is written over from its start; what it held past the new records fails
  // their checksums (a new id), so it is never read as theirs.
  if (!Reuse(folder)) {
    fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) return Fail("create");
    if (::flock(fd_, LOCK_EX) != 0) return Fail("lock");
  }
  records_.Begin(pending_, NewId(), command, undoes, JournalStem(name_));
  return true;
}

bool TJournal::Added() {
  // Written on as it grows, flushed by Sync: a long batch's records are not all held at once.
  return fd_ >= 0 && (pending_.size() < kWriteAt || WritePending());
}

bool TJournal::Add(const platform::TFileEdit& edit, std::string_view temporary) {
  records_.Edit(pending_, edit, temporary);
  return Added();
}

bool TJournal::AddRename(std::string_view from, std::string_view to,
                         const platform::TFileIdentity& identity) {
  records_.Rename(pending_, from, to, identity);
  return Added();
}

bool TJournal::AddCreated(std::string_view name, const platform::TFileIdentity& identity) {
  records_.Created(pending_, name, identity);
  return Added();
}

bool TJournal::AddFolder(std::string_view name) {
  records_.Folder(pending_, name);
  return Added();
}

bool TJournal::WritePending() {
  if (pending_.empty()) return true;
  const auto at = static_cast<off_t>(size_);
  if (!WriteAll(fd_, pending_.data(), pending_.size(), at)) return Fail("write");
  // The disk starts on these bytes now, while the batch goes on; Sync then waits for less.
  ::sync_file_range(fd_, at, static_cast<off_t>(pending_.size()), SYNC_FILE_RANGE_WRITE);
  size_ += pending_.size();
  pending_.clear();
  return true;
}

bool TJournal::Sync() {
  if (fd_ < 0 || !error_.empty() || !WritePending()) return false;
  if (::fsync(fd_) != 0) return Fail("write");
  if (!named_) {
    // The journal's name, and the state folder's when it is new, made durable once.
    const std::string folder = FolderOf(name_);
    if (newFolder_) SyncFolder(FolderOf(folder));
    SyncFolder(folder);
    named_ = true;
  }
  return true;
}

bool TJournal::Commit() {
  if (fd_ < 0) return false;
  records_.Commit(pending_);
  return Sync() || Fail("commit");
}

bool TJournal::Done(std::uint64_t files) {
  if (fd_ < 0) return false;
  if (files == 0 && undoes_.empty()) {
    // A batch that changed nothing leaves nothing to undo or recover.
    ::close(fd_);
    fd_ = -1;
    return ::unlink(name_.c_str()) == 0;
  }
  records_.Done(pending_, files);
  const bool marked = Sync();
  ::close(fd_);
  fd_ = -1;
  if (!marked) {
    // A journal that could not be marked (a full disk) must go, durably, or the next start
    // would take the batch back.
    const bool removed = ::unlink(name_.c_str()) == 0;
    if (removed) SyncFolder(FolderOf(name_));
    return removed;
  }
  if (undoes_.empty())
    return ::rename(name_.c_str(), Resuffixed(name_, kRunningSuffix, kDoneSuffix).c_str()) == 0;
  // An undo: the batch it took back is marked, durably, before the undo's own journal goes (a
  // crash between the two is finished by the next start's recovery).
  MarkUndone(FolderOf(name_) + "/" + undoes_);
  return ::unlink(name_.c_str()) == 0;
}

bool MarkUndone(const std::string& journal) {
  if (::rename(journal.c_str(), Resuffixed(journal, kDoneSuffix, kUndoneSuffix).c_str()) != 0)
    return false;
  SyncFolder(FolderOf(journal));
  return true;
}

}  // namespace core
