#pragma once
// Copy and rename: copies every listed file into the path folder or into a folder per artist,
// or renames it in its own folder, under a name made from the row's artist and title or from its
// row number, with the row's cells written into both tags of the result.
//
// Names (A and T are the Artist and Title cells made fit for a file name, see SanitizeFileName;
// tag text is UTF-8 and so are the names on disk):
//   artist-title  A + " - " + T + ".mp3"
//   title         T + ".mp3"
//   number        the row number in five digits + ".mp3"            ("00012.mp3")
// and an artist-title or title name whose A and T are both empty is "UntitledFile_<row>.mp3".
// The artist folder is "/" + A + "/", or "/NoArtistNameFolder/" when A is empty, "." or "..".
//
// A rename never replaces a file: when the new name is taken the file keeps its old one, so two
// rows with the same artist and title leave one file renamed and the other as it was. Rows that
// fail a test (a missing file, no destination folder, a copy already there) are passed over
// silently, and the progress bar (TProgressBar::CopyRename) does not move for them.
//
// A stop the user asks for (StopRequested) is taken before the next row, and between the files
// a rename's queue writes: the files done stay done, whole, the others as they were, and the
// batch ends as any, so it can be undone.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/BatchWriter.h"
#include "core/RowWriter.h"
#include "core/TrackList.h"
#include "core/UserInterface.h"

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

// A folder the command had to create could not be created. The text is the system's reason
// ("File access denied", "Invalid filename", "I/O error <n>").
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int errorCode);
  int ErrorCode;
};

class TCopyRename {
 public:
  // Questions and progress go through `ui`; rows are written into the files through a row writer
  // of its own.
  TCopyRename(const TTrackList& list, TUserInterface& ui) : list_(list), ui_(ui), writer_(list) {}

  // The Run button: `copyIndex` and `renameIndex` are the lists' chosen items (-1 for none),
  // `path` the path field's text as it stands. Sets its bar to 0, then runs the chosen copy method
  // after its question; renaming runs, after its own question, only when "Copying disabled" is
  // the copy list's choice. Throws EInOutError when an artist folder cannot be created; the
  // rows done before stay done.
  void Run(int copyIndex, int renameIndex, const std::string& path);

  // One copy method over every row, without a question. `path` is the destination folder; an
  // empty path copies nothing.
  void CopyFiles(TCopyMethod method, const std::string& path);
  // One rename method over every row, without a question.
  void RenameFiles(TRenameMethod method);

  // `text` with each of " * / : ; < > \ | replaced by "_"; every other byte stays. A tag cell
  // is UTF-8, whose multi-byte characters hold none of these bytes, so any script goes into the
  // name as it is.
  static std::string SanitizeFileName(std::string_view text);
  static std::string ArtistTitleName(std::string_view artist, std::string_view title,
                                     std::int32_t row);
  static std::string TitleName(std::string_view artist, std::string_view title, std::int32_t row);
  static std::string NumberName(std::int32_t row);
  // "/" + SanitizeFileName(artist) + "/", or "/NoArtistNameFolder/".
  static std::string ArtistFolder(std::string_view artist);

  // Copies `source` into `folder` under its own name, replacing a file of that name. True when
  // the copy is in place.
  static bool ShellCopyFile(const std::string& source, const std::string& folder);

 private:
  bool Ask(TCopyMethod method);
  bool Ask(TRenameMethod method);
  // Copies the file of row r of n into `folder`, writes the row into the copy's tags and gives it
  // the name `name` there, then moves the bar. Passes over a row whose file is missing, whose
  // copy would replace a file, or that lies in `folder` already (`samePath`).
  void CopyRow(std::int32_t r, std::int32_t n, const std::string& folder, const std::string& name,
               bool samePath, TBatchWriter& batch);
  // What `command` did: `files` `done`, and, when row r of n was not reached, where it stopped.
  void ReportOutcome(const char* command, const char* done, std::int32_t r, std::int32_t n,
                     std::size_t files);

  const TTrackList& list_;
  TUserInterface& ui_;
  TRowWriter writer_;
};

}  // namespace core
