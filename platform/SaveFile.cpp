#include "platform/SaveFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <random>
#include <utility>

namespace platform {

namespace {

// How many names Open draws before it gives up on a folder where every one is taken.
constexpr int kAttempts = 100;

// A name for the temporary file in `folder` (empty or ending in "/").
std::string DrawName(const std::string& folder) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = folder + ".tessaline-";
  for (int i = 0; i < 8; ++i) name += kDigits[random() % (sizeof kDigits - 1)];
  return name;
}

}  // namespace

TSaveFile::TSaveFile(std::string target) : target_(std::move(target)) {}

TSaveFile::~TSaveFile() { Discard(); }

std::string TSaveFile::DrawTemporaryName() const {
  return DrawName(target_.substr(0, target_.rfind(PathDelim) + 1));
}

bool TSaveFile::Open() {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (Open(DrawTemporaryName())) return true;
    if (error_ != EEXIST) break;
    error_ = 0;
  }
  return false;
}

bool TSaveFile::Open(const std::string& name) {
  if (error_ != 0) return false;
  if (!temp_.empty()) {
    error_ = EBUSY;  // opened already
    return false;
  }
  if (!Check(file_.CreateNew(name, 0600))) return false;
  temp_ = name;
  return true;
}

bool TSaveFile::Check(bool ok) {
  if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
  return error_ == 0;
}

bool TSaveFile::Ready() {
  if (error_ == 0 && !file_.IsOpen()) error_ = EBADF;  // never opened, or committed
  return error_ == 0;
}

bool TSaveFile::Write(const void* data, std::size_t count) {
  return Ready() && Check(file_.Append(data, count));
}

bool TSaveFile::CopyFrom(const File& source, std::int64_t offset, std::int64_t end) {
  return Ready() && Check(file_.CopyFrom(source, offset, end));
}

bool TSaveFile::SetOwnerOf(const File& source) {
  if (Ready()) file_.SetOwnerOf(source);
  return Ready();
}

bool TSaveFile::KeepOwnerOf(const File& source) {
  if (!Ready()) return false;
  if (file_.SetOwnerOf(source)) return true;
  struct stat mine, theirs;
  if (::fstat(file_.Descriptor(), &mine) != 0 || ::fstat(source.Descriptor(), &theirs) != 0)
    return Check(false);
  if (mine.st_uid == theirs.st_uid && mine.st_gid == theirs.st_gid) return true;
  errno = EPERM;
  return Check(false);
}

bool TSaveFile::SetPermissions(unsigned mode) {
  if (!Ready()) return false;
  if (file_.SetPermissions(mode)) return true;
  // The file is the caller's own: a refusal comes from a file system that keeps no permission
  // bits (FAT and exFAT, through the kernel or FUSE), and the file keeps what that one gives.
  if (errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM) return true;
  return Check(false);
}

bool TSaveFile::SetModificationTime(const struct timespec& time) {
  const struct timespec times[2] = {{0, UTIME_NOW}, time};
  return Ready() && Check(::futimens(file_.Descriptor(), times) == 0);
}

bool TSaveFile::Commit() {
  if (Ready()) Check(file_.Sync());
  if (file_.IsOpen()) Check(file_.Close());
  if (error_ == 0 && Check(ReplaceFile(temp_, target_))) {
    temp_.clear();
    return true;
  }
  Discard();
  errno = error_;
  return false;
}

bool TSaveFile::Close() {
  if (Ready()) Check(file_.Close());
  return error_ == 0;
}

bool TSaveFile::CommitFlushed() { return Rename(false); }

bool TSaveFile::CommitFlushedNoReplace() { return Rename(true); }

bool TSaveFile::Rename(bool noReplace) {
  if (file_.IsOpen()) Check(file_.Close());
  if (temp_.empty() && error_ == 0) error_ = EBADF;
  if (error_ == 0 &&
      Check(noReplace ? MoveFileNoReplace(temp_, target_) : RenameFile(temp_, target_))) {
    temp_.clear();
    return true;
  }
  Discard();
  errno = error_;
  return false;
}

void TSaveFile::Discard() {
  const int err = errno;
  file_.Close();
  if (!temp_.empty()) DeleteFile(std::exchange(temp_, std::string()));
  errno = err;
}

}  // namespace platform
