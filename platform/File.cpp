/*
 * Wraps POSIX name and descriptor calls for the program's file work. Every name passes Usable
 * before it reaches the system, so an empty name fails with ENOENT and one holding a zero byte
 * fails with EINVAL. Folder holds an O_PATH descriptor that File::Open can resolve names against.
 * File owns one descriptor, and for read-only opens it caches the size seen at the open, which
 * Size and ReadAt use instead of asking the system again. The move operations take over the
 * descriptor and leave the source at -1, so only one object ever closes it.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform {

namespace {

// modified is nanoseconds: 2 s and 5 ns give 2000000005.
TFileIdentity IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
              static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

// A name the system can take whole: not empty and without a zero byte, which would cut it short
// and address another file. Sets errno when it is not.
bool Usable(const std::string& name) {
  if (name.empty()) {
    errno = ENOENT;
    return false;
  }
  if (name.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  return true;
}

bool StatOf(const std::string& name, struct stat& st) {
  return Usable(name) && ::stat(name.c_str(), &st) == 0;
}

}  // namespace

// stat follows links, so a link to a missing target is neither a file nor a folder.
bool FileExists(const std::string& name) {
  struct stat st;
  return StatOf(name, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& name) {
  struct stat st;
  return StatOf(name, st) && S_ISDIR(st.st_mode);
}

bool SetFileAttributesNone(const std::string& name) {
  bool isLink = false;
  return SetFileAttributesNone(name, isLink);
}

bool SetFileAttributesNone(const std::string& name, bool& isLink) {
  struct stat st;
  // Cleared first so a failing call never leaves a stale true.
  isLink = false;
  if (!Usable(name) || ::lstat(name.c_str(), &st) != 0) return false;
  // A link's own mode means nothing: the file it points to is the one to change.
  isLink = S_ISLNK(st.st_mode);
  // For a link, a second stat fetches the target's mode, which chmod below changes.
  if (isLink && ::stat(name.c_str(), &st) != 0) return false;
  // Already writable: true with no chmod.
  if (st.st_mode & S_IWUSR) return true;
  // & 07777 drops the type bits; 0444 becomes 0644.
  return ::chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool DeleteFile(const std::string& name) { return Usable(name) && ::unlink(name.c_str()) == 0; }

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
  if (!Usable(from) || !Usable(to)) return false;
  // RENAME_NOREPLACE checks and renames in one step, so nothing can take `to` in between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EEXIST and real failures return here; only "not supported" errors fall through.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // The file system cannot rename without replacing: a hard link fails when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return false;
    // Nor link (FAT, exFAT): the name is checked, then renamed.
    struct stat st {};
    // lstat, so even a link to nothing at `to` counts as taken.
    if (::lstat(to.c_str(), &st) == 0) {
      errno = EEXIST;
      return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  // After the link both names refer to the file; removing `from` completes the move, and if that
  // fails `to` is removed so the file stays under its old name alone.
  if (::unlink(from.c_str()) != 0) {
    int err = errno;
    ::unlink(to.c_str());
    errno = err;
    return false;
  }
  return true;
}

bool ReplaceFile(const std::string& from, const std::string& to) {
  if (!Usable(from) || !Usable(to)) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  std::string::size_type slash = to.rfind(PathDelim);
  // "a/b.mp3" gives "a", "/x" gives "/", "x" gives ".".
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);  // the rename is done either way; this only makes it durable sooner
    ::close(fd);
  }
  return true;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return Usable(from) && Usable(to) && ::rename(from.c_str(), to.c_str()) == 0;
}

std::string RealPath(const std::string& name) {
  if (!Usable(name)) return {};
  // With a null buffer realpath allocates the result, which free releases.
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (!resolved) return {};
  std::string result(resolved);
  ::free(resolved);
  return result;
}

bool CreateDirectory(const std::string& name) {
  if (!Usable(name)) return false;
  return ::mkdir(name.c_str(), 0777) == 0;
}

std::string IoErrorMessage(int err) {
  // Permission and read-only-filesystem errors share one text, as do the name errors.
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return "File access denied";
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ:
      return "Invalid filename";
    default:
      return "I/O error " + std::to_string(err);
  }
}

Folder::~Folder() { Close(); }

// The source is left at -1, so its destructor closes nothing.
Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool Folder::Open(const std::string& path) {
  Close();
  // Close runs first, so every failed Open leaves the object closed.
  if (!Usable(path)) return false;
  // O_PATH: the folder is only a place to look names up in; it needs no permission to read.
  fd_ = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd_ >= 0;
}

void Folder::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

File::~File() { Close(); }

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      read_only_size_(std::exchange(other.read_only_size_, -1)),
      open_mode_(std::exchange(other.open_mode_, 0u)),
      identity_(std::exchange(other.identity_, {})) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    read_only_size_ = std::exchange(other.read_only_size_, -1);
    open_mode_ = std::exchange(other.open_mode_, 0u);
    identity_ = std::exchange(other.identity_, {});
  }
  return *this;
}

bool File::Open(const std::string& name, Mode mode) { return OpenAt(AT_FDCWD, name, mode); }

bool File::Open(const Folder& folder, const std::string& name, Mode mode) {
  // A closed folder fails with EBADF and, like any failed Open, leaves this file closed.
  if (!folder.IsOpen()) {
    Close();
    errno = EBADF;
    return false;
  }
  return OpenAt(folder.fd_, name, mode);
}

bool File::OpenAt(int at, const std::string& name, Mode mode) {
  Close();
  if (!Usable(name)) return false;
  // O_NOCTTY keeps a terminal from becoming the controlling terminal.
  int flags = (mode == Mode::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ::openat(at, name.c_str(), flags);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // A folder reports EISDIR; anything else that is not a regular file reports EINVAL.
    int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = err;
    return false;
  }
  // O_NONBLOCK kept the open of a FIFO from waiting for a writer; on a regular file it changes
  // nothing, so it stays.
  fd_ = fd;
  // Read mode caches the size for Size and ReadAt.
  if (mode == Mode::Read) read_only_size_ = st.st_size;
  // Kept for GrantOwnerWrite, which then needs no fstat.
  open_mode_ = st.st_mode;
  identity_ = IdentityOf(st);
  return true;
}

TFileIdentity File::Identity() const {
  struct stat st {};
  // When closed or on failure, the default identity has size -1.
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? IdentityOf(st) : TFileIdentity{};
}

bool File::CreateNew(const std::string& name, unsigned mode) {
  Close();
  if (!Usable(name)) return false;
  // O_EXCL fails on any existing name, and O_NOFOLLOW ensures a planted link is not followed.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return false;
  fd_ = fd;
  return true;
}

std::int64_t File::Size() const {
  // Read mode answers from the cache without a system call.
  if (read_only_size_ >= 0) return read_only_size_;
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

int File::Permissions() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

bool File::SetPermissions(unsigned mode) { return fd_ >= 0 && ::fchmod(fd_, mode) == 0; }

bool File::SetOwnerOf(const File& source) {
  struct stat st;
  if (fd_ < 0 || source.fd_ < 0 || ::fstat(source.fd_, &st) != 0) return false;
  return ::fchown(fd_, st.st_uid, st.st_gid) == 0;
}

bool File::GrantOwnerWrite() {
  if (fd_ < 0) return false;
  // Decided from the mode at the open; after one fchmod the cache is updated so a repeat call does
  // nothing.
  if (open_mode_ & S_IWUSR) return true;
  if (::fchmod(fd_, (open_mode_ & 07777) | S_IWUSR) != 0) return false;
  open_mode_ |= S_IWUSR;
  return true;
}

std::int64_t File::ReadAt(std::int64_t offset, void* buffer, std::size_t count) const {
  if (fd_ < 0 || offset < 0) {
    errno = EBADF;
    return -1;
  }
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    // pread leaves the descriptor's position alone; each pass asks only for the bytes still
    // missing, and EINTR retries.
    ssize_t n = ::pread(fd_, out + done, count - done, offset + static_cast<std::int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // Zero bytes means end of file: the count so far is returned.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
    // A read-only file ends where its size at the open says: no call to hear that again.
    if (read_only_size_ >= 0 && offset + static_cast<std::int64_t>(done) >= read_only_size_) break;
  }
  return static_cast<std::int64_t>(done);
}

bool File::ReadExactAt(std::int64_t offset, void* buffer, std::size_t count) const {
  return ReadAt(offset, buffer, count) == static_cast<std::int64_t>(count);
}

bool File::WriteAt(std::int64_t offset, const void* buffer, std::size_t count) {
  if (fd_ < 0 || offset < 0) {
    errno = EBADF;
    return false;
  }
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = ::pwrite(fd_, in + done, count - done, offset + static_cast<std::int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      // A write of zero bytes is reported as a full disk so the loop cannot spin.
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool File::Append(const void* buffer, std::size_t count) {
  // For a read-only file this is the cached size, and -1 fails the append.
  std::int64_t end = Size();
  return end >= 0 && WriteAt(end, buffer, count);
}

bool File::Truncate(std::int64_t size) { return fd_ >= 0 && ::ftruncate(fd_, size) == 0; }

bool File::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

void File::StartWriteBack(std::int64_t offset, std::size_t count) {
  // SYNC_FILE_RANGE_WRITE only starts the write-back; nothing is waited for, and errors are
  // ignored.
  if (fd_ >= 0) ::sync_file_range(fd_, offset, static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
}

bool File::CopyFrom(const File& source, std::int64_t offset, std::int64_t until) {
  std::int64_t end = source.Size();
  // Source size 1000 with until 600 copies from offset up to 600; until -1 keeps 1000.
  if (until >= 0 && until < end) end = until;
  std::int64_t out = Size();
  if (end < 0 || out < 0 || offset < 0) return false;
  loff_t in_pos = offset;
  loff_t out_pos = out;
  while (in_pos < end) {
    // copy_file_range advances in_pos and out_pos itself, so the loop resumes where it stopped.
    ssize_t n = ::copy_file_range(source.fd_, &in_pos, fd_, &out_pos,
                                  static_cast<std::size_t>(end - in_pos), 0);
    if (n > 0) continue;
    if (n == 0) break;  // the source shrank under us: copy what is there
    if (errno == EINTR) continue;
    // These errors mean the kernel cannot copy between these files; any other error fails.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
        errno != EBADF)
      return false;
    // No kernel copy between these files: fall back to reading and writing.
    std::vector<char> buffer(1 << 20);
    while (in_pos < end) {
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(end - in_pos, static_cast<std::int64_t>(buffer.size())));
      std::int64_t got = source.ReadAt(in_pos, buffer.data(), want);
      if (got < 0) return false;
      if (got == 0) break;
      if (!WriteAt(out_pos, buffer.data(), static_cast<std::size_t>(got))) return false;
      in_pos += got;
      out_pos += got;
    }
    break;
  }
  return true;
}

bool File::Close() {
  // Reset so a later CreateNew or ReadWrite open asks fstat for its size.
  read_only_size_ = -1;
  if (fd_ < 0) return true;
  int fd = std::exchange(fd_, -1);
  // fd_ is already -1, so a failed close is reported but never retried.
  return ::close(fd) == 0;
}

}  // namespace platform
