#pragma once
// TFileSearch: the breadth-first folder walker.
//
// A walk lists the root folder, then every subfolder met, level by level in the order met, and
// raises OnFileFound for each wanted entry. For a root R listing 'a.mp3', folder 'A' and folder
// 'B', where A lists 'b.mp3' and folder 'C', B lists 'd.mp3' and C lists 'c.mp3', a walk with
// IncludeSubfolder and the mask "*.mp3" announces the folders R, R/A, R/B, R/A/C through
// OnChangeFolder and reports a.mp3, b.mp3, d.mp3, c.mp3 in this order.
//
// Every folder entry (except "." and "..") is judged by, in this order: the attribute options,
// the date filter, the size filter, the excluded masks and the name masks, then the caller's
// veto (OnAcceptFile). Subfolders are entered whatever the verdict. Symbolic links are followed;
// a folder reached twice (same device and inode, the root included) is entered only once.
//
// Everything runs on the caller's thread; the events are raised synchronously and may be unset.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/LeadBytes.h"
#include "platform/Time.h"

using TDateTime = platform::TDateTime;
using TSystemTime = platform::TSystemTime;

enum TDateFilterAccessKind : std::uint8_t {
  dfakCreatedFiles = 0,
  dfakModifiedFiles = 1,
  dfakOpenedFiles = 2,
  dfakAnyFiles = 3,
};

enum TDateFilterKind : std::uint8_t {
  dfkBetween = 0,
  dfkBefore = 1,
  dfkAfter = 2,
  dfkSame = 3,
};

enum TSizeFilterKind : std::uint8_t {
  sfkSmallerOrEqualTo = 0,
  sfkBiggerOrEqualTo = 1,
};

// One reported entry.
struct TFileInformations {
  std::string Name;  // the entry's name, no folder part
  std::string Path;  // the folder listed, ending with "/": Path + Name is the entry's full name
  std::int32_t Attr = 0;  // 0x01 read-only, 0x02 hidden, 0x04 system, 0x10 folder, 0x20 archive
  std::int32_t Size = 0;  // the low 32 bits of the size in bytes; 0 for folders
  TSystemTime CreationTime;
  TSystemTime LastAccessTime;
  TSystemTime LastWriteTime;
};

struct TStatistics {
  std::int32_t FilesFound = 0;           // reported entries without the folder bit
  std::int32_t FoldersWithFiles = 0;     // folders in which such an entry was reported
  std::int32_t DirectoriesFound = 0;     // reported entries with the folder bit
  std::int32_t ElapsedMilliseconds = 0;  // tick count at the end minus at the start
};

// The entry is lent for the call: a handler that keeps it takes a copy (a handler taking
// TFileInformations by value does so by itself).
using TOnFileFound = std::function<void(const TFileInformations& FileFound)>;
using TOnAcceptFile = std::function<bool(const TFileInformations& FileFound)>;
using TOnChangeFolder = std::function<void(std::string NewPath)>;
using TOnStatistics = std::function<void(TStatistics Stats)>;

// The size filter, handed whole to the size test.
struct TSizeFilter {
  bool FilterOnSize = false;
  TSizeFilterKind SizeFilterKind = sfkSmallerOrEqualTo;
  std::int32_t SizeFilterSize = 0;  // bytes
};

class TFileSearch {
 public:
  TFileSearch();

  // Attribute options. An entry is wanted when its Attr shares a bit with the options set;
  // LookForAnyFile also wants every entry without the folder bit.
  bool IncludeSubfolder = false;
  bool LookForReadOnlyFile = true;
  bool LookForHiddenFile = true;
  bool LookForSystemFile = true;
  bool LookForDirectory = true;
  bool LookForArchiveFile = true;
  bool LookForAnyFile = true;

  // Date filter. A walk with FilterOnDate reduces both dates to their day.
  bool FilterOnDate = false;
  TDateFilterAccessKind DateFilterFileAccess = dfakAnyFiles;
  TDateFilterKind DateFilterKind = dfkBefore;
  TDateTime DateFilterFirstDate;   // today at 0:00 when constructed
  TDateTime DateFilterSecondDate;  // today at 0:00 when constructed

  TSizeFilter SizeFilter;

  std::vector<std::string> FileNames{"*.*"};  // masks of the entries to report
  std::string RootPath = "./";
  std::vector<std::string> ExcludedFiles;  // masks of the entries never to report
  // The lead bytes of the names' code page, for the masks (search/Masks.h).
  platform::LeadByteTest LeadByte = platform::IsLeadByte;

  // Reading an entry's status costs a system call per entry. A caller that uses only Name and
  // Path may clear this: an entry the listing already shows as a regular file is then judged
  // without its status whenever no test needs it (LookForAnyFile set, no date or size filter),
  // and its record holds Attr 0x20 (0x22 for a name starting with "."), Size 0 and zeroed times.
  bool ReportStatus = true;

  // A handler must not replace the walker's own event it was called through while the walk runs
  // (the search component's events may be replaced at any time).
  TOnFileFound OnFileFound;
  TOnChangeFolder OnChangeFolder;
  TOnStatistics OnStatistics;
  TOnAcceptFile OnAcceptFile;

  // Walks the tree under RootPath. False when a folder could not be listed: the walk stops
  // there, after raising OnStatistics with the counts so far. EMaskException from an invalid
  // mask and whatever a handler throws leave the walk (without OnStatistics).
  bool Walk();
  // The folder the last walk could not list (with its trailing delimiter) and why, as an errno
  // value; empty and 0 after a walk that listed every folder.
  std::string FailedFolder;
  int FailedError = 0;

  // The tests of one entry.
  bool MatchesAttributes(const TFileInformations& entry) const;
  // Reduces both filter dates to their day first.
  bool MatchesDateFilter(const TFileInformations& entry);
  bool MatchesSizeFilter(const TFileInformations& entry) const;
  bool MatchesExcludedFiles(const TFileInformations& entry) const;
  bool MatchesFileNames(const TFileInformations& entry) const;
};
