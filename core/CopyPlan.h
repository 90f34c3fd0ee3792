#pragma once
// The plan of a copy or a rename: for every listed row, the file it names, the name it gets and
// what will happen to it, computed without touching any file. Copy&Rename shows the plan first
// and then does exactly what it says; `tessaline-cli copy|rename --dry-run` prints it.
//
// A row is skipped when its file is missing, when its destination folder is missing, when a copy
// by artist-title or number would land in the folder the file lies in, or when the file has its
// new name already. A new name that another file holds (an existing file, or a folder a file
// holds the name of) is a clash with an existing file; two rows whose new names are the same in
// one folder, ASCII case aside (as on FAT and exFAT), clash, and the lower row keeps the name.

#include <cstdint>
#include <string>
#include <vector>

#include "core/TrackList.h"

namespace core {

// The copy list's items.
enum TCopyMethod : int {
  cmNoneChosen = -1,  // the list still shows its initial text
  cmCopyingDisabled = 0,
  cmArtistTitle = 1,              // into the path folder, artist-title name
  cmArtistFolderArtistTitle = 2,  // into the artist folder, artist-title name
  cmArtistFolderTitle = 3,        // into the artist folder, title name
  cmFileNumber = 4,               // into the path folder, number name
};

// The rename list's items.
enum TRenameMethod : int {
  rmNoneChosen = -1,
  rmRenameDisabled = 0,
  rmArtistTitle = 1,  // artist-title name
  rmFileNumber = 2,   // number name
};

enum class TPlanState : std::uint8_t {
  Copy,       // will copy
  Rename,     // will rename
  Skip,       // left alone, `why` says why
  ClashRow,   // its new name is that of row `other`, which keeps it
  ClashFile,  // its new name is held by a file on the disk
  Recode,     // its legacy text will be converted to Unicode (core/Recode.h)
};

struct TPlanRow {
  std::int32_t row = 0;
  std::string from;  // the row's file
  std::string to;    // the name it gets (folder included); empty for a row skipped as missing
  TPlanState state = TPlanState::Skip;
  std::string why;         // for Skip
  std::int32_t other = 0;  // for ClashRow
  // Whether the state is a failure: a clash the user is told of at the end.
  bool Failed() const { return state == TPlanState::ClashRow || state == TPlanState::ClashFile; }
};

// "will copy", "will rename", "skip: <why>", "clash with row <n>", "clash with an existing file",
// "will convert".
std::string StateText(const TPlanRow& row);

// The plan of copying every row of `list` by `method` into `path` (the path field's text): one
// entry per row, in row order. Empty for an empty path or a method that copies nothing.
std::vector<TPlanRow> PlanCopy(const TTrackList& list, TCopyMethod method, const std::string& path);
// The plan of renaming every row of `list` by `method` in its own folder.
std::vector<TPlanRow> PlanRename(const TTrackList& list, TRenameMethod method);

}  // namespace core
