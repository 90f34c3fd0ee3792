#pragma once
// A planned change of one file's bytes, and carrying it out.
//
// An edit replaces the bytes [offset, offset + old.size()) of a file by `replacement`. It is made
// in place when both are as long, or when the region is the file's tail (an ID3v1 trailer added
// or cut: the size changes): one write over the region, the rest of the file never touched. Any
// other edit writes the file anew through a temporary file beside it (TSaveFile) that one rename
// puts in its place. An edit remembers the file it was planned on (device, inode, size,
// modification time) and is refused when the file is no longer that file, so a region read
// before another program changed the file is never written back.
//
//   platform::TFileEdit edit;
//   // ... planned by a tag codec ...
//   platform::TEditWrite write(edit);
//   if (!write.Run(platform::TSync::Now)) { /* the file is as it was; errno tells why */ }

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/File.h"

namespace platform {

class TSaveFile;

struct TFileEdit {
  // The file the edit writes: for a name that is a symbolic link, the file it resolves to, so
  // that a rewrite replaces that file and the link stays a link.
  std::string name;
  TFileIdentity before;
  std::int64_t offset = 0;
  std::string old;
  std::string replacement;

  // Back to an edit of nothing, keeping the storage of its strings for the next plan.
  void Clear() {
    name.clear();
    before = {};
    offset = 0;
    old.clear();
    replacement.clear();
  }
  // Nothing changes.
  bool Empty() const { return old == replacement; }
  bool InPlace() const {
    return old.size() == replacement.size() ||
           offset + static_cast<std::int64_t>(old.size()) == before.size;
  }
  std::int64_t SizeAfter() const {
    return before.size - static_cast<std::int64_t>(old.size()) +
           static_cast<std::int64_t>(replacement.size());
  }
  // Sets the old bytes and the replacement, meant at `offset`, to the span where they differ
  // when both are as long (to nothing when they are equal), and moves `offset` to its start: the
  // edit writes, and a journal keeps, no more than that. Bytes of different lengths are taken
  // whole.
  void AssignNarrowed(std::string_view oldBytes, std::string_view newBytes);
};

// How a write is made durable: flushed file by file before it returns (Now), or left to the
// caller, who flushes the file systems once for many files (Later).
enum class TSync { Now, Later };

// Carries out one edit. In place: the file is opened for writing (a file its user may not write
// is not written: the open fails), checked to be the file the edit was planned on, written and
// cut or grown to its new size. A rewrite: a temporary file of the file's bytes before the region,
// the replacement and the bytes after it, given the file's owner and group (a rewrite that could
// not keep them fails) and its mode, then renamed over the file. With TSync::Later a rewrite
// stops before the rename: Finish renames after the caller has flushed the temporary file.
class TEditWrite {
 public:
  explicit TEditWrite(const TFileEdit& edit);
  ~TEditWrite();
  TEditWrite(TEditWrite&&) noexcept;
  TEditWrite& operator=(TEditWrite&&) noexcept;

  // The temporary file's name a rewrite will use: drawn now, so that a journal can name it
  // before it exists. Empty for an edit in place.
  const std::string& TemporaryName() const { return temporary_; }

  // Writes the edit; with TSync::Now also flushes and (a rewrite) renames. False, the file as it
  // was and errno set, on failure.
  bool Run(TSync sync);
  // A rewrite run with TSync::Later: renames the temporary file over the file, without flushing.
  // True at once for an edit in place.
  bool Finish();
  // The file's identity as an edit in place that Run wrote left it (its new modification time):
  // what a second edit of the same file, planned before this one was written, is checked against.
  const TFileIdentity& IdentityAfter() const { return after_; }

 private:
  bool RunInPlace(TSync sync);
  bool RunRewrite(TSync sync);

  const TFileEdit* edit_;
  std::string temporary_;
  std::unique_ptr<TSaveFile> save_;
  TFileIdentity after_;
};

// Carries out `edit` on its own: flushed when `sync` is TSync::Now; with TSync::Later a rewrite
// is renamed into place unflushed (for a new copy, whose source stays whole). False, the file as
// it was and errno set, on failure.
bool WriteEdit(const TFileEdit& edit, TSync sync = TSync::Now);

// Flushes the file system that holds `name` (syncfs(2)). False when it cannot be reached.
bool SyncFileSystem(const std::string& name);

}  // namespace platform
