#pragma once
// Folder listing: every entry of a folder with its name, attribute bits, size and three local
// time stamps, in the order a case-insensitive file system lists them.
//
// Order: names compared byte by byte with 'a'..'z' taken as 'A'..'Z', a shorter name before a
// longer one it starts, and names equal that way ordered by their raw bytes ("A" before "a").
// "." and ".." are listed like any other entry.
//
// Attribute bits: 0x10 folder; 0x20 regular file; 0x04 FIFO, socket or device; 0x01 when the
// owner lacks write permission; 0x02 when the name starts with ".". Symbolic links are followed;
// a link whose target is missing shows the link itself (none of 0x10, 0x20, 0x04).
//
// Reading the status of an entry costs a system call, so a listing gives names and what the
// folder itself tells about each entry first, and the status only on request.
//
//   platform::DirectoryListing listing;
//   if (listing.Read("music/")) {
//     for (std::size_t i = 0; i < listing.Count(); ++i) {
//       platform::EntryStatus status;
//       if (listing.Status(i, status)) Use(listing.Name(i), status);
//     }
//   }

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Time.h"

namespace platform {

inline constexpr std::uint32_t faReadOnly = 0x01;
inline constexpr std::uint32_t faHidden = 0x02;
inline constexpr std::uint32_t faSysFile = 0x04;
inline constexpr std::uint32_t faDirectory = 0x10;
inline constexpr std::uint32_t faArchive = 0x20;

// What a folder tells about an entry without reading its status (symbolic links not followed).
enum class EntryType : std::uint8_t { Unknown, Directory, Regular, Special, Link };

// Where a file lives: device and inode number. Two names with the same id are the same file.
struct FileId {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

struct FileIdHash {
  std::size_t operator()(const FileId& id) const noexcept {
    return static_cast<std::size_t>(id.Inode * 0x9E3779B97F4A7C15ull ^ id.Device);
  }
};

struct EntryStatus {
  std::uint32_t Attr = 0;
  std::int64_t Size = 0;     // bytes; 0 for folders
  TSystemTime CreationTime;  // birth time where the file system keeps it, else LastWriteTime
  TSystemTime LastAccessTime;
  TSystemTime LastWriteTime;
  FileId Id;
};

// Whether `a` comes before `b` in listing order.
bool ListingOrderLess(std::string_view a, std::string_view b);

// The entries of one folder, read at once and sorted. The folder stays open until the next Read,
// Close or the end of the object, so the status of an entry is read relative to it.
class DirectoryListing {
 public:
  DirectoryListing() = default;
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // Lists the folder `path` (a trailing "/" is allowed; links are followed). False, with errno
  // set and no entries, when the folder cannot be opened or its first read fails (missing, not a
  // folder, no access, empty name). A read error after the first entry ends the listing there.
  bool Read(const std::string& path);
  // Forgets the entries and releases the folder.
  void Close();

  // The listed folder's own id.
  const FileId& Id() const { return id_; }
  std::size_t Count() const { return entries_.size(); }
  // The entry's name, exactly the bytes the file system holds.
  std::string_view Name(std::size_t i) const {
    return std::string_view(names_.data() + entries_[i].Offset, entries_[i].Length);
  }
  EntryType Type(std::size_t i) const { return entries_[i].Type; }

  // Reads the status of entry `i`. False (errno set) when it cannot be read: ENOENT when the
  // entry has gone since the listing was read.
  bool Status(std::size_t i, EntryStatus& status) const;

 private:
  struct Entry {
    std::size_t Offset;
    std::uint32_t Length;
    EntryType Type;
  };

  DIR* dir_ = nullptr;
  mutable LocalTimeConverter local_time_;  // starts afresh with every Read
  FileId id_;
  std::string names_;  // every name followed by a NUL byte
  std::vector<Entry> entries_;
};

}  // namespace platform
