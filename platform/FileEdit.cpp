#include "platform/FileEdit.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/SaveFile.h"

namespace platform {

namespace {

// The bytes from which an in-place write left to a later flush starts its write-back at once.
constexpr std::size_t kWriteBackAtOnce = 16 * 1024;

// Whether `file` is still the file the edit was planned on; errno ESTALE when not.
bool Unchanged(const File& file, const TFileEdit& edit) {
  if (file.IdentityAtOpen() == edit.before) return true;
  errno = ESTALE;
  return false;
}

}  // namespace

void TFileEdit::AssignNarrowed(std::string_view oldBytes, std::string_view newBytes) {
  std::size_t first = 0, end = std::min(oldBytes.size(), newBytes.size());
  if (oldBytes.size() == newBytes.size()) {
    while (first < end && oldBytes[first] == newBytes[first]) ++first;
    while (end > first && oldBytes[end - 1] == newBytes[end - 1]) --end;
  } else {
    end = std::max(oldBytes.size(), newBytes.size());
  }
  offset += static_cast<std::int64_t>(first);
  old.assign(oldBytes.substr(first, end - first));
  replacement.assign(newBytes.substr(first, end - first));
}

TEditWrite::TEditWrite(const TFileEdit& edit) : edit_(&edit) {
  if (!edit.InPlace()) {
    save_ = std::make_unique<TSaveFile>(edit.name);
    temporary_ = save_->DrawTemporaryName();
  }
}

TEditWrite::~TEditWrite() = default;
TEditWrite::TEditWrite(TEditWrite&&) noexcept = default;
TEditWrite& TEditWrite::operator=(TEditWrite&&) noexcept = default;

bool TEditWrite::Run(TSync sync) {
  if (edit_->Empty()) return true;
  return save_ ? RunRewrite(sync) : RunInPlace(sync);
}

bool TEditWrite::RunInPlace(TSync sync) {
  const TFileEdit& edit = *edit_;
  File file;
  if (!file.Open(edit.name, File::Mode::ReadWrite) || !Unchanged(file, edit)) return false;
  const std::int64_t after = edit.SizeAfter();
  // A tail that shrinks is cut first; one that grows is written past the old end.
  if (after < edit.before.size && !file.Truncate(after)) return false;
  if (!edit.replacement.empty() &&
      !file.WriteAt(edit.offset, edit.replacement.data(), edit.replacement.size())) {
    const int err = errno;
    // A write that failed part way (a full disk) takes back what it wrote.
    file.WriteAt(edit.offset, edit.old.data(), edit.old.size());
    file.Truncate(edit.before.size);
    errno = err;
    return false;
  }
  if (sync == TSync::Now && !file.Sync()) return false;
  // Flushed later with the batch's other files. A large region (a cover moved along) starts its
  // way to the disk now, while the batch writes on; small ones go together at the flush, which
  // costs less than one start each.
  if (sync == TSync::Later && edit.replacement.size() >= kWriteBackAtOnce)
    file.StartWriteBack(edit.offset, edit.replacement.size());
  after_ = file.Identity();
  return file.Close();
}

bool TEditWrite::RunRewrite(TSync sync) {
  const TFileEdit& edit = *edit_;
  File source;
  if (!source.Open(edit.name, File::Mode::Read) || !Unchanged(source, edit)) return false;
  // Replacing the file needs the right to write it, as writing it in place would.
  if (::access(edit.name.c_str(), W_OK) != 0) return false;
  const int mode = source.Permissions();
  if (mode < 0) return false;
  TSaveFile& save = *save_;
  save.Open(temporary_);
  if (edit.offset > 0) save.CopyFrom(source, 0, edit.offset);
  save.Write(edit.replacement.data(), edit.replacement.size());
  save.CopyFrom(source, edit.offset + static_cast<std::int64_t>(edit.old.size()));
  save.KeepOwnerOf(source);
  save.SetPermissions(static_cast<unsigned>(mode));
  if (sync == TSync::Now) return save.Commit();
  return save.Close();
}

bool TEditWrite::Finish() { return !save_ || edit_->Empty() || save_->CommitFlushed(); }

bool WriteEdit(const TFileEdit& edit, TSync sync) {
  TEditWrite write(edit);
  return write.Run(sync) && (sync == TSync::Now || write.Finish());
}

bool SyncFileSystem(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool ok = ::syncfs(fd) == 0;
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

}  // namespace platform
