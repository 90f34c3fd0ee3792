#pragma once
// File stand-ins over POSIX: the file calls the tag codecs and the batch commands need.
//
// Every name is a byte string handed to the system unchanged. Only regular files are opened:
// a FIFO, socket or device named like an MP3 makes Open fail at once instead of blocking.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Folder separator of every path the program builds.
inline constexpr char PathDelim = '/';

// True when `name` exists and is not a folder (symbolic links followed).
bool FileExists(const std::string& name);
// True when `name` exists and is a folder (symbolic links followed).
bool DirectoryExists(const std::string& name);

// Clears what would keep the program from writing the file: gives the owner write permission
// and keeps the other mode bits. True when the file is now writable by its owner.
bool SetFileAttributesNone(const std::string& name);
// The same, telling also whether `name` itself is a symbolic link (the file it points to is the
// one given write permission). One status read when it is not a link.
bool SetFileAttributesNone(const std::string& name, bool& isLink);

// unlink(2). True on success.
bool DeleteFile(const std::string& name);

// Renames `from` to `to` without ever replacing a file: fails when `to` is taken.
bool MoveFileNoReplace(const std::string& from, const std::string& to);

// Renames `from` to `to` in one step, replacing a file named `to` (rename(2)), then flushes the
// folder of `to` so that the new name survives a crash.
bool ReplaceFile(const std::string& from, const std::string& to);

// rename(2) alone: the caller makes it durable (a flush of the file system, say).
bool RenameFile(const std::string& from, const std::string& to);
// The absolute name of the file `name` refers to, every symbolic link resolved (realpath(3));
// empty on failure.
std::string RealPath(const std::string& name);

// mkdir(2) with mode 0777 (the umask applies). On failure, errno tells why.
bool CreateDirectory(const std::string& name);

// The text of the input/output error a failed system call leaves in `err` (an errno value):
// "File access denied", "Invalid filename" or "I/O error <n>".
std::string IoErrorMessage(int err);

// An open folder, for opening the files in it by their names alone: the system then looks up
// one name instead of walking the folder's whole path again for every file. Closed by its
// destructor; move-only.
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Opens the folder `path` (symbolic links followed). False, with errno set, when it is missing,
  // not a folder, or cannot be reached.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

 private:
  friend class File;
  int fd_ = -1;
};

// What tells one state of a file from another: the file (device and inode) and its size and
// modification time.
struct TFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = -1;
  std::int64_t modified = 0;  // nanoseconds since the epoch
  bool operator==(const TFileIdentity&) const = default;
  // The same file (device and inode), whatever its content.
  bool SameFile(const TFileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// An open regular file. Closed by its destructor; move-only.
class File {
 public:
  enum class Mode {
    Read,       // existing file, read only
    ReadWrite,  // existing file, read and write
  };

  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing regular file. False (and errno set) for a missing name, a folder, a FIFO,
  // a device, a socket, or no access.
  bool Open(const std::string& name, Mode mode);
  // The same for `name` taken in `folder` (an open one) instead of the working folder.
  bool Open(const Folder& folder, const std::string& name, Mode mode);
  // Creates `name` for writing with the given mode bits. Fails when the name exists already, so
  // an existing file or a symbolic link planted under that name is never written through.
  bool CreateNew(const std::string& name, unsigned mode = 0600);

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }

  // Size in bytes, or -1 on failure. For a file opened with Mode::Read, the size it had when it
  // was opened (this object never changes it).
  std::int64_t Size() const;
  // The file's identity when it was opened (no call: the open read it).
  const TFileIdentity& IdentityAtOpen() const { return identity_; }
  // Its identity now (fstat(2)): after a write, with the new modification time. Empty when the
  // file is not open or the call fails.
  TFileIdentity Identity() const;
  // Permission bits (07777), or -1 on failure.
  int Permissions() const;
  // Sets the permission bits (fchmod(2)).
  bool SetPermissions(unsigned mode);
  // Gives the owner write permission and keeps the other bits, as SetFileAttributesNone does by
  // name; nothing to do when the file had it when it was opened.
  bool GrantOwnerWrite();
  // Gives the file the owner and group of `source` (fchown(2)). False where that is not allowed.
  bool SetOwnerOf(const File& source);

  // Reads up to `count` bytes at `offset`, repeating short reads. The number of bytes read
  // (less than `count` only at the end of the file; for Mode::Read, the end its size at the open
  // gives), or -1 on an error.
  std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) const;
  // Reads exactly `count` bytes at `offset`; false on an error or a short read.
  bool ReadExactAt(std::int64_t offset, void* buffer, std::size_t count) const;
  // Writes all `count` bytes at `offset`; false on any error (a full disk included).
  bool WriteAt(std::int64_t offset, const void* buffer, std::size_t count);
  // Writes all `count` bytes at the end of the file.
  bool Append(const void* buffer, std::size_t count);

  bool Truncate(std::int64_t size);
  // Flushes the file's data to the disk.
  bool Sync();
  // Starts writing the bytes [offset, offset + count) to the disk and returns at once: a later
  // flush (Sync, or syncfs for many files) then waits for less. Promises nothing by itself.
  void StartWriteBack(std::int64_t offset, std::size_t count);

  // Copies the bytes of `source` from `offset` to `end` (-1: its end) onto the end of this file.
  // copy_file_range where the file systems allow it, read and write otherwise.
  bool CopyFrom(const File& source, std::int64_t offset, std::int64_t end = -1);

  // Closes the file. False when the close reported an error (a delayed write error included).
  bool Close();

 private:
  // Open's work, with `name` taken in the folder `at` (or AT_FDCWD).
  bool OpenAt(int at, const std::string& name, Mode mode);

  int fd_ = -1;
  std::int64_t read_only_size_ = -1;  // >= 0 for a file opened with Mode::Read
  unsigned open_mode_ = 0;            // type and permission bits when it was opened
  TFileIdentity identity_;
};

}  // namespace platform
