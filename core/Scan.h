#pragma once
// The scan: Search lists every "*.mp3" under the path field's folder into the track list, one row
// per file found, with the file's ID3v1 and ID3v2 tags merged into the row's cells, their legacy
// text read in the list's code page (TTrackList::CodePage).
//
// The scan owns the search component, the folder its files are opened in and the two tag objects
// it loads through; the track list holds only the cells. Files are loaded as the component
// reports them: the folder of a run of files is opened once, each file once for both tags, and
// no file's status is read beyond what opening it tells.
//
//   core::TTrackList list;
//   core::TScan scan(list, ui);
//   ui.SetPathText("/music");
//   scan.Search();

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/TrackList.h"
#include "core/UserInterface.h"
#include "platform/File.h"
#include "search/EasyFileSearch.h"
#include "tags/ID3v1.h"
#include "tags/ID3v2.h"

namespace core {

class TScan {
 public:
  TScan(TTrackList& list, TUserInterface& ui);
  TScan(const TScan&) = delete;
  TScan& operator=(const TScan&) = delete;

  // The file-name masks a scan lists: "*.mp3".
  static const std::vector<std::string>& Masks();

  // The search component. Its found-entry event calls FileFound; a window may route it through
  // a handler of its own.
  TEasyFileSearch& FileSearch() { return file_search_; }

  // Search: trims the path field. An empty path shows a message, moves the focus to the folder
  // chooser and changes nothing. Otherwise empties the labels and the rows, lists every file
  // under the path that Masks match, one row per entry with the entry's merged tags, and tells
  // the user interface that the grid changed and what the scan did (SetOutcome); a walk that
  // fails shows a message naming the folder and the reason (SearchErrorText) after the rows
  // found up to then. A stop the user asked for (asked
  // before each file and each folder) ends the walk with the rows found.
  void Search();
  // The search component's found-entry event: loads the entry into a new last row, then shows
  // the count in the found-files label and through SetCount.
  void FileFound(const TFileInformations& found);

  // Fills the tag columns of one row (cells 0 to 10, in column order, handed in empty) from the
  // tags a row's file holds. `v1Read` and `v2Read` tell whether LoadTag could read the file; a
  // tag counts when it was read and found. Artist, Title, Album, Year and Comment take the ID3v2
  // text when that is not empty, else the ID3v1 text; Genre the ID3v2 genre text when not empty,
  // else the ID3v1 genre name (none for a code without one); Track the ID3v2 number when above
  // 0, else the ID3v1 number ("0" for none). The ID3 cell reads "V1", "V2" or "V1V2"; a file
  // without either tag leaves these cells empty.
  static void MergeTags(std::span<std::string, ColCount> row, bool v1Read, const TID3v1& v1,
                        bool v2Read, const TID3v2& v2);

  // The message of a walk that could not list `folder` (`error` an errno value): "Error during
  // the search operation !", then the reason and the folder on a second line ("No such folder:
  // /x/y", "Permission denied: /x/y").
  static std::string SearchErrorText(const std::string& folder, int error);

  // The found-files label's text: "<count> mp3 files".
  static std::string FoundText(std::int32_t count);

 private:
  // Closes the folder the scan opened its files in.
  void CloseFolder();

  TTrackList& list_;
  TUserInterface& ui_;
  TEasyFileSearch file_search_;
  TID3v1 id3v1_;
  TID3v2 id3v2_;
  // The folder of the files being loaded, open while a scan runs, and its path.
  platform::Folder folder_;
  std::string folder_path_;
  // The row being loaded.
  TTrackList::TRow row_;
};

}  // namespace core
