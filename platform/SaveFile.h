#pragma once
// A file's new content, written beside it and put in its place in one rename, so the file holds
// either its old content or the whole new one, whatever happens on the way.
//
// The content goes to a temporary file in the target's folder named ".tessaline-" and eight
// random letters and digits: hidden, matched by no "*.mp3" mask (a scan running beside a save
// never lists it), and short enough to fit beside a target whose name is as long as the folder
// allows. It is created exclusively, so nothing that holds a name already (a stale file, a
// planted link) is ever written through: another name is drawn. Commit makes the content durable
// and renames it over the target. The first error on the way is kept: every later step does
// nothing, and Commit then returns false with errno set to that error. A temporary file that is
// not committed is removed, at the latest by the destructor.
//
//   platform::TSaveFile save("/music/a.mp3");
//   save.Open();
//   save.Write(tag.data(), tag.size());
//   save.CopyFrom(present, tagLength);
//   save.SetPermissions(0644);
//   if (!save.Commit()) { /* "/music/a.mp3" is as it was; errno tells why */ }

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/File.h"

namespace platform {

class TSaveFile {
 public:
  // Prepares to replace `target`, whose folder receives the temporary file. Nothing is created
  // before Open.
  explicit TSaveFile(std::string target);
  // Removes the temporary file unless it was committed.
  ~TSaveFile();
  TSaveFile(const TSaveFile&) = delete;
  TSaveFile& operator=(const TSaveFile&) = delete;

  // A name Open(name) may use for the temporary file: drawn now, so that it can be recorded
  // before the file exists.
  std::string DrawTemporaryName() const;
  // Creates the temporary file, empty and with mode 0600. False when it cannot be created.
  bool Open();
  // The same under `name` (one DrawTemporaryName gave): false when that name is taken.
  bool Open(const std::string& name);

  // Each step below returns false when it failed or an earlier step had.
  // Appends `count` bytes.
  bool Write(const void* data, std::size_t count);
  // Appends the bytes of `source` from `offset` to `end` (-1: its end).
  bool CopyFrom(const File& source, std::int64_t offset, std::int64_t end = -1);
  // Gives the file the owner and group of `source` where the system allows it; a refusal is no
  // error. Comes before SetPermissions, because a change of owner may clear mode bits.
  bool SetOwnerOf(const File& source);
  // The same, but a refusal is an error (EPERM) unless the file has that owner and group anyway:
  // for a file that must not change hands by being replaced.
  bool KeepOwnerOf(const File& source);
  // Sets the permission bits (07777). A file system that keeps none (FAT, exFAT) refusing is no
  // error.
  bool SetPermissions(unsigned mode);
  // Sets the modification time; the access time becomes now.
  bool SetModificationTime(const struct timespec& time);

  // Flushes the file to the disk, closes it and renames it over the target (ReplaceFile, which
  // flushes the folder too). True when the target now holds the new content. False, with the
  // temporary file removed and errno set to the first error, otherwise.
  bool Commit();
  // Closes the file without flushing it; the temporary file stays until CommitFlushed or the
  // destructor. For many saves made durable together: close each, flush their file system
  // once, then rename each.
  bool Close();
  // After Close and a flush of the file system by the caller: renames the temporary file over
  // the target, flushing nothing. True when the target now holds the new content.
  bool CommitFlushed();
  // The same, but never over a file: false (EEXIST) when the target's name is taken.
  bool CommitFlushedNoReplace();

  // The temporary file's name; empty before Open.
  const std::string& TemporaryName() const { return temp_; }

 private:
  // Records errno as the first error when `ok` is false; returns whether no error is recorded.
  bool Check(bool ok);
  // Whether the steps may go on: no error so far and the file open (else EBADF is recorded).
  bool Ready();
  // CommitFlushed's rename, over a file or never over one.
  bool Rename(bool noReplace);
  // Closes and removes the temporary file, keeping errno.
  void Discard();

  std::string target_;
  std::string temp_;
  File file_;
  int error_ = 0;
};

}  // namespace platform
