#pragma once
// Copy and rename: copies every listed file into the path folder or into a folder per artist,
// or renames it in its own folder, under a name made from the row's artist and title or from its
// row number, with the row's cells written into both tags of the result.
//
// Names (A and T are the Artist and Title cells made portable, see core/PortableName.h; tag text
// is UTF-8 and so are the names on disk):
//   artist-title  A + " - " + T + ".mp3"
//   title         T + ".mp3"
//   number        the row number in five digits + ".mp3"            ("00012.mp3")
// and an artist-title name whose A and T are both empty, or a title name whose T is empty, is
// "UntitledFile_<row>.mp3". The artist folder is "/" + A + "/", or "/NoArtistNameFolder/" when A
// is empty (as "." and ".." are once their trailing dots are dropped).
//
// A command first plans every row (core/CopyPlan.h), then does what the plan says: a copy or a
// rename never replaces a file, and a row the plan skips or finds clashing is left as it is.
// Whatever was not done (a clash, a folder that cannot be made, a copy or a rename the system
// refused) is reported at the end in one message, and the rest of the batch goes on. The
// progress bar (TProgressBar::CopyRename) moves after each row copied or each file renamed.
//
// A stop the user asks for (StopRequested) is taken before the next row, and between the files
// a rename's queue writes: the files done stay done, whole, the others as they were, and the
// batch ends as any, so it can be undone.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/BatchWriter.h"
#include "core/CopyPlan.h"
#include "core/RowWriter.h"
#include "core/TrackList.h"
#include "core/UserInterface.h"

namespace core {

class TCopyRename {
 public:
  // Questions and progress go through `ui`; rows are written into the files through a row writer
  // of its own.
  TCopyRename(const TTrackList& list, TUserInterface& ui) : list_(list), ui_(ui), writer_(list) {}

  // The Run button: `copyIndex` and `renameIndex` are the lists' chosen items (-1 for none),
  // `path` the path field's text as it stands. Sets its bar to 0, then runs the chosen copy method
  // after its question and the plan (TUserInterface::ShowPlan); renaming runs, after its own
  // question and plan, only when "Copying disabled" is the copy list's choice. True when a
  // method ran (the files may have changed).
  bool Run(int copyIndex, int renameIndex, const std::string& path);

  // One copy method over every row, without a question. `path` is the destination folder; an
  // empty path copies nothing.
  void CopyFiles(TCopyMethod method, const std::string& path);
  // One rename method over every row, without a question.
  void RenameFiles(TRenameMethod method);

  // Whether the failures are shown at the end as one message (the default); off, the caller
  // lists Failures() itself.
  void ShowFailures(bool show) { showFailures_ = show; }
  // The files the last command did not copy or rename, and why.
  const std::vector<TFileFailure>& Failures() const { return failures_; }

  static std::string ArtistTitleName(std::string_view artist, std::string_view title,
                                     std::int32_t row);
  static std::string TitleName(std::string_view artist, std::string_view title, std::int32_t row);
  static std::string NumberName(std::int32_t row);
  // "/" + the portable artist + "/", or "/NoArtistNameFolder/".
  static std::string ArtistFolder(std::string_view artist);

 private:
  bool Ask(TCopyMethod method);
  bool Ask(TRenameMethod method);
  // The copies of `plan`: each row to copy gets its folder made when missing, is copied under
  // its new name and has its row written into the copy's tags.
  void Copy(const std::vector<TPlanRow>& plan);
  // The renames of `plan`, after every existing file got its row's tags.
  void Rename(const std::vector<TPlanRow>& plan);
  // The plan's clashes and the batch's failures, then the message (when shown).
  void Report(const char* command, const std::vector<TPlanRow>& plan, const TBatchWriter& batch);
  // What `command` did: `files` `done`, and, when row r of n was not reached, where it stopped.
  void ReportOutcome(const char* command, const char* done, std::int32_t r, std::int32_t n,
                     std::size_t files);

  const TTrackList& list_;
  TUserInterface& ui_;
  TRowWriter writer_;
  bool showFailures_ = true;
  std::vector<TFileFailure> failures_;
};

}  // namespace core
