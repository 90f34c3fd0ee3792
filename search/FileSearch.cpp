#include "search/FileSearch.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <unordered_set>

#include "platform/Directory.h"
#include "platform/File.h"
#include "search/Masks.h"

namespace {

bool DayHits(TDateFilterKind kind, TDateTime day, TDateTime first, TDateTime second) {
  switch (kind) {
    case dfkBetween:
      return first <= day && day <= second;
    case dfkBefore:
      return day < first;
    case dfkAfter:
      return day > first;
    case dfkSame:
      return day == first;
  }
  return false;
}

TDateTime DayOf(const TSystemTime& t) { return platform::EncodeDate(t.Year, t.Month, t.Day); }

void FillFileInformations(TFileInformations& info, std::string_view name,
                          const platform::EntryStatus& status) {
  info.Name.assign(name);
  info.Attr = static_cast<std::int32_t>(status.Attr);
  info.Size = static_cast<std::int32_t>(static_cast<std::uint32_t>(status.Size));
  info.CreationTime = status.CreationTime;
  info.LastAccessTime = status.LastAccessTime;
  info.LastWriteTime = status.LastWriteTime;
}

// What a regular file's record holds when its status is not read.
platform::EntryStatus BareFileStatus(std::string_view name) {
  platform::EntryStatus status;
  status.Attr = platform::faArchive;
  if (!name.empty() && name.front() == '.') status.Attr |= platform::faHidden;
  return status;
}

}  // namespace

TFileSearch::TFileSearch()
    : DateFilterFirstDate(platform::Today()), DateFilterSecondDate(DateFilterFirstDate) {}

bool TFileSearch::MatchesAttributes(const TFileInformations& entry) const {
  std::uint32_t wanted = 0;
  if (LookForReadOnlyFile) wanted |= platform::faReadOnly;
  if (LookForHiddenFile) wanted |= platform::faHidden;
  if (LookForSystemFile) wanted |= platform::faSysFile;
  if (LookForDirectory) wanted |= platform::faDirectory;
  if (LookForArchiveFile) wanted |= platform::faArchive;
  return (static_cast<std::uint32_t>(entry.Attr) & wanted) != 0;
}

bool TFileSearch::MatchesDateFilter(const TFileInformations& entry) {
  if (!FilterOnDate) return true;
  DateFilterFirstDate = platform::DateOf(DateFilterFirstDate);
  DateFilterSecondDate = platform::DateOf(DateFilterSecondDate);
  auto hits = [this](const TSystemTime& t) {
    return DayHits(DateFilterKind, DayOf(t), DateFilterFirstDate, DateFilterSecondDate);
  };
  switch (DateFilterFileAccess) {
    case dfakCreatedFiles:
      return hits(entry.CreationTime);
    case dfakModifiedFiles:
      return hits(entry.LastWriteTime);
    case dfakOpenedFiles:
      return hits(entry.LastAccessTime);
    case dfakAnyFiles:
      return hits(entry.CreationTime) || hits(entry.LastWriteTime) || hits(entry.LastAccessTime);
  }
  return false;
}

bool TFileSearch::MatchesSizeFilter(const TFileInformations& entry) const {
  if (!SizeFilter.FilterOnSize) return true;
  switch (SizeFilter.SizeFilterKind) {
    case sfkSmallerOrEqualTo:
      return entry.Size <= SizeFilter.SizeFilterSize;
    case sfkBiggerOrEqualTo:
      return entry.Size >= SizeFilter.SizeFilterSize;
  }
  return false;
}

bool TFileSearch::MatchesExcludedFiles(const TFileInformations& entry) const {
  return MatchesAnyMask(ExcludedFiles, entry.Name, LeadByte);
}

bool TFileSearch::MatchesFileNames(const TFileInformations& entry) const {
  return MatchesAnyMask(FileNames, entry.Name, LeadByte);
}

bool TFileSearch::Walk() {
  bool result = true;
  FailedFolder.clear();
  FailedError = 0;
  TStatistics stats;
  const std::uint32_t start = platform::GetTickCount();

  // Each list is compiled once per walk; an invalid entry still throws only when a name
  // reaches it.
  const TMaskList excluded(ExcludedFiles, LeadByte);
  const TMaskList names(FileNames, LeadByte);
  const bool folders_by_any_name =
      std::find(FileNames.begin(), FileNames.end(), "*.*") != FileNames.end();
  // Whether a regular file can be judged and reported without its status.
  const bool status_optional =
      !ReportStatus && LookForAnyFile && !FilterOnDate && !SizeFilter.FilterOnSize;

  std::deque<std::string> queue;
  // Folders queued or started from: a link back up the tree must not make the walk endless.
  std::unordered_set<platform::FileId, platform::FileIdHash> entered;
  platform::DirectoryListing listing;
  platform::EntryStatus status;
  TFileInformations info;
  std::string folder = RootPath;

  for (bool root = true;; root = false) {
    if (!root) {
      if (queue.empty()) break;
      folder = std::move(queue.front());
      queue.pop_front();
    }
    bool counted = false;
    if (OnChangeFolder) OnChangeFolder(folder);
    // An empty root names no folder: it must not turn into "/", the whole file system.
    if (!folder.empty() && folder.back() != platform::PathDelim) {
      folder.push_back(platform::PathDelim);
    }
    if (!listing.Read(folder)) {
      FailedError = errno;
      FailedFolder = folder;
      result = false;
      break;
    }
    if (root) entered.insert(listing.Id());
    info.Path = folder;

    for (std::size_t i = 0; i < listing.Count(); ++i) {
      const std::string_view name = listing.Name(i);
      if (name == "." || name == "..") continue;

      // The status costs a system call: read it only when the entry may be reported or must
      // be told apart from a folder.
      enum { kUnread, kRead, kUnreadable } state = kUnread;
      auto read_status = [&] {
        if (state == kUnread) state = listing.Status(i, status) ? kRead : kUnreadable;
        return state == kRead;
      };
      bool is_folder = false;
      switch (listing.Type(i)) {
        case platform::EntryType::Directory:
          is_folder = true;
          break;
        case platform::EntryType::Link:
        case platform::EntryType::Unknown:
          if (!read_status() && errno == ENOENT) continue;  // gone since the listing was read
          is_folder = state == kRead && (status.Attr & platform::faDirectory);
          break;
        default:
          break;
      }

      if (is_folder && IncludeSubfolder) {
        // A folder whose status cannot be read is queued all the same: listing it fails.
        if (!read_status() || entered.insert(status.Id).second) {
          std::string sub;
          sub.reserve(folder.size() + name.size());
          sub.append(folder).append(name);
          queue.push_back(std::move(sub));
        }
      }

      // Both mask lists are consulted for every entry, the excluded masks first: either may
      // throw.
      const bool is_excluded = excluded.MatchesAny(name);
      const bool name_matches = names.MatchesAny(name) || (is_folder && folders_by_any_name);
      if (is_excluded || !name_matches) continue;
      if (status_optional && state == kUnread && listing.Type(i) == platform::EntryType::Regular) {
        FillFileInformations(info, name, BareFileStatus(name));
      } else {
        if (!read_status()) continue;  // gone, or its status cannot be read
        FillFileInformations(info, name, status);
      }
      const bool is_file = !(info.Attr & platform::faDirectory);
      bool wanted = MatchesAttributes(info) || (LookForAnyFile && is_file);
      wanted = MatchesDateFilter(info) && wanted;
      wanted = MatchesSizeFilter(info) && wanted;
      if (!wanted) continue;
      if (OnAcceptFile && !OnAcceptFile(info)) continue;

      if (is_file) {
        ++stats.FilesFound;
        if (!counted) {
          counted = true;
          ++stats.FoldersWithFiles;
        }
      } else {
        ++stats.DirectoriesFound;
      }
      if (OnFileFound) OnFileFound(info);
    }
  }
  listing.Close();

  stats.ElapsedMilliseconds = static_cast<std::int32_t>(platform::GetTickCount() - start);
  if (OnStatistics) OnStatistics(stats);
  return result;
}
