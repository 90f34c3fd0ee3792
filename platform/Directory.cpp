/*
 * Reads one folder into a sorted, compact listing and reads the status of each entry only on
 * request. Read opens the folder by descriptor and records its device and inode. It then pulls
 * every readdir entry into one shared name buffer plus an index of offsets, lengths and types, and
 * sorts that index with ListingOrderLess. The folder stays open afterwards so that Status can call
 * statx on each name relative to it. Close releases the folder and empties everything, and Read
 * calls Close first, so a listing never mixes two folders.
 */
#include "platform/Directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// Folds only ASCII a..z; bytes above 0x7F, as in UTF-8 names, compare unchanged.
unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// The folder's d_type never follows links; DT_UNKNOWN and any other value become Unknown, leaving
// the real type to Status.
EntryType TypeOf(unsigned char d_type) {
  switch (d_type) {
    case DT_DIR:
      return EntryType::Directory;
    case DT_REG:
      return EntryType::Regular;
    case DT_LNK:
      return EntryType::Link;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return EntryType::Special;
    default:
      return EntryType::Unknown;
  }
}

}  // namespace

bool ListingOrderLess(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ua = Upper(static_cast<unsigned char>(a[i]));
    const unsigned char ub = Upper(static_cast<unsigned char>(b[i]));
    // The first differing folded byte decides: "a" against "_" compares 'A' (0x41) with '_'
    // (0x5F), so "a" sorts first, though raw bytes would put "_" first.
    if (ua != ub) return ua < ub;
  }
  // Equal folded prefix: "ab" comes before "ABC" because it is shorter.
  if (a.size() != b.size()) return a.size() < b.size();
  // Folded-equal names of one length fall back to raw bytes, so "AB" precedes "ab" and the order
  // stays total for std::sort.
  return a < b;
}

DirectoryListing::~DirectoryListing() { Close(); }

void DirectoryListing::Close() {
  if (dir_) ::closedir(dir_);
  dir_ = nullptr;
  id_ = {};
  local_time_ = {};
  names_.clear();
  entries_.clear();
}

bool DirectoryListing::Read(const std::string& path) {
  Close();
  // O_DIRECTORY makes a non-folder fail here with ENOTDIR; once fdopendir succeeds, the DIR owns
  // the descriptor and closedir in Close frees it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // errno is saved across close so the caller sees the fstat failure.
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  dir_ = ::fdopendir(fd);
  if (!dir_) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  id_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};

  for (;;) {
    // readdir returns null both at the end and on error; clearing errno first is what tells the
    // two apart.
    errno = 0;
    const struct dirent* e = ::readdir(dir_);
    if (!e) {
      // An error before any entry fails Read; one after entries keeps what was already read.
      if (errno != 0 && entries_.empty()) {
        const int err = errno;
        Close();
        errno = err;
        return false;
      }
      break;
    }
    const std::string_view name(e->d_name);
    // Offset is taken before the append, so it points at this name's first byte; offsets, unlike
    // pointers, stay valid when names_ reallocates, and the NUL appended after lets Status pass
    // the name straight to statx.
    entries_.push_back({names_.size(), static_cast<std::uint32_t>(name.size()), TypeOf(e->d_type)});
    names_.append(name);
    names_.push_back('\0');
  }
  std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    return ListingOrderLess(std::string_view(names_.data() + a.Offset, a.Length),
                            std::string_view(names_.data() + b.Offset, b.Length));
  });
  return true;
}

bool DirectoryListing::Status(std::size_t i, EntryStatus& status) const {
  // Requires i < Count() and an open folder from a successful Read.
  const char* name = names_.data() + entries_[i].Offset;
  constexpr unsigned kWanted =
      STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME;
  struct statx sx;
  // Without AT_SYMLINK_NOFOLLOW this follows links; AT_STATX_SYNC_AS_STAT behaves like stat.
  if (::statx(::dirfd(dir_), name, AT_STATX_SYNC_AS_STAT, kWanted, &sx) != 0) {
    // A link whose target is missing (or a loop of links) still shows as the link itself.
    if (errno != ENOENT && errno != ELOOP) return false;
    const int err = errno;
    if (::statx(::dirfd(dir_), name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, kWanted, &sx) !=
            0 ||
        !S_ISLNK(sx.stx_mode)) {
      // The caller sees the error of the followed lookup, not of the retry.
      errno = err;
      return false;
    }
  }

  const unsigned mode = sx.stx_mode;
  std::uint32_t attr = 0;
  if (S_ISDIR(mode)) {
    attr |= faDirectory;
  } else if (S_ISREG(mode)) {
    attr |= faArchive;
  } else if (S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode)) {
    attr |= faSysFile;
  }
  // Only the owner's write bit counts: 0644 is writable, 0444 read-only.
  if (!(mode & S_IWUSR)) attr |= faReadOnly;
  if (name[0] == '.') attr |= faHidden;

  status.Attr = attr;
  status.Size = S_ISDIR(mode) ? 0 : static_cast<std::int64_t>(sx.stx_size);
  status.LastWriteTime = local_time_(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  status.LastAccessTime = local_time_(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
  // stx_mask tells whether the file system filled in the birth time.
  status.CreationTime = (sx.stx_mask & STATX_BTIME)
                            ? local_time_(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                            : status.LastWriteTime;
  status.Id = {static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)),
               static_cast<std::uint64_t>(sx.stx_ino)};
  return true;
}

}  // namespace platform
