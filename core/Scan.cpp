#include "core/Scan.h"

#include <cerrno>
#include <system_error>

#include "platform/Text.h"

namespace core {

namespace {
// Leaves the walk when the user asked the scan to stop: thrown from the walk's events.
struct TStopped {};
}  // namespace

TScan::TScan(TTrackList& list, TUserInterface& ui) : list_(list), ui_(ui) {
  // The search component's settings as the window stores them.
  file_search_.SetFileNames(Masks());
  file_search_.SetRootPath(std::string(".") + platform::PathDelim);
  file_search_.SetSearchOptions(TOptions::All());
  file_search_.SetFilterKind(TFilter());
  file_search_.SetDateFilterFirstDate(38547.0);  // 14 July 2005
  file_search_.SetDateFilterSecondDate(38547.0);
  file_search_.SetOnFileFound([this](const TFileInformations& found) { FileFound(found); });
  // A long walk through folders without a file it lists stops as soon as one that has files.
  file_search_.SetOnChangeFolder([this](const std::string&) {
    if (ui_.StopRequested()) throw TStopped{};
  });
}

const std::vector<std::string>& TScan::Masks() {
  static const std::vector<std::string> masks{"*.mp3"};
  return masks;
}

void TScan::Search() {
  const std::string path = platform::Trim(ui_.PathText());
  ui_.SetPathText(path);
  if (path.empty()) {
    ui_.MessageBox("You must enter a pathname !", std::string("ERROR - ") + AppTitle, TButtons::OK,
                   TIcon::None);
    ui_.FocusControl(TFocusTarget::FolderChooser);
    return;
  }
  for (int label = 0; label < LabelCount; ++label) ui_.SetLabel(static_cast<TLabel>(label), "");
  list_.ClearRows();

  file_search_.SetRootPath(path);
  file_search_.FileNames() = Masks();
  // The list's code page reads the tags, and its lead bytes guide the masks.
  const platform::TCodePage& page = list_.CodePage();
  id3v1_.CodePage = page;
  id3v2_.CodePage = page;
  file_search_.SetLeadByteTest(page.LeadBytes());
  file_search_.SetSearchOptions(TOptions::All());
  file_search_.SetFilterKind(TFilter());
  // A row takes only the entry's folder and name; its file's status is read when it is opened.
  file_search_.SetReportStatus(false);
  bool walked = false, stopped = false;
  try {
    walked = file_search_.RunSearch();
  } catch (const TStopped&) {
    walked = stopped = true;
  } catch (...) {
    CloseFolder();
    ui_.GridChanged();
    throw;
  }
  CloseFolder();
  ui_.GridChanged();
  const std::int64_t found = list_.FoundCount();
  ui_.SetOutcome({.command = "Search",
                  .unit = "mp3 files",
                  .stopped = stopped,
                  .done = found,
                  .counts = {{"found", found}}});
  if (!walked)
    ui_.MessageBox(SearchErrorText(file_search_.FailedFolder(), file_search_.FailedError()),
                   "ERROR", TButtons::OK, TIcon::None);
}

void TScan::FileFound(const TFileInformations& found) {
  // Asked before the next file: the one before is a whole row.
  if (ui_.StopRequested()) throw TStopped{};
  // The row is filled in cells that keep their storage from one file to the next, then stored.
  for (std::string& cell : row_) cell.clear();
  row_[colNumber] = std::to_string(list_.FoundCount() + 1);
  row_[colPath] = found.Path;
  row_[colFilename] = found.Name;
  // The files of a folder come one after another: the folder is opened once for all of them.
  if (found.Path != folder_path_) {
    folder_path_ = found.Path;
    folder_.Open(found.Path);
  }
  // One open serves both tags; a file that cannot be opened loads neither.
  platform::File file;
  const bool opened = folder_.IsOpen()
                          ? file.Open(folder_, found.Name, platform::File::Mode::Read)
                          : file.Open(found.Path + found.Name, platform::File::Mode::Read);
  if (!opened) {
    id3v1_.ClearFields();
    id3v2_.ClearFields();
  }
  const bool v1Read = opened && id3v1_.LoadTag(file);
  const bool v2Read = opened && id3v2_.LoadTag(file);
  MergeTags(row_, v1Read, id3v1_, v2Read, id3v2_);
  list_.AddRow(row_);
  ui_.SetLabel(TLabel::FoundCount, FoundText(list_.FoundCount()));
  ui_.SetCount(list_.FoundCount(), 0);
}

void TScan::CloseFolder() {
  // Kept open past the scan, it could stand for a folder since renamed or replaced.
  folder_.Close();
  folder_path_.clear();
}

void TScan::MergeTags(std::span<std::string, ColCount> row, bool v1Read, const TID3v1& v1,
                      bool v2Read, const TID3v2& v2) {
  const bool hasV1 = v1Read && v1.TagFound;
  const bool hasV2 = v2Read && v2.TagFound;
  if (!hasV1 && !hasV2) return;
  row[colID3] = hasV1 ? (hasV2 ? "V1V2" : "V1") : "V2";
  // Each cell is assigned once, from the tag that supplies it: the ID3v2 text when its frame
  // holds one (the codec has trimmed it, so a blank frame is empty), else the ID3v1 text.
  auto text = [&](int col, const std::string& v2Text, const std::string& v1Text) {
    if (hasV2 && !v2Text.empty())
      row[col] = v2Text;
    else if (hasV1)
      row[col] = v1Text;
  };
  text(colArtist, v2.Artist, v1.Artist);
  text(colTitle, v2.Title, v1.Title);
  text(colAlbum, v2.Album, v1.Album);
  text(colYear, v2.Year, v1.Year);
  text(colComment, v2.Comment, v1.Comment);
  if (hasV2 && !v2.Genre.empty())
    row[colGenre] = v2.Genre;
  else if (hasV1 && v1.GenreCode < GenreNames.size())
    row[colGenre] = GenreNames[v1.GenreCode];
  if (hasV2 && v2.Track > 0)
    row[colTrack] = std::to_string(v2.Track);
  else if (hasV1)
    row[colTrack] = std::to_string(v1.Track);
}

std::string TScan::SearchErrorText(const std::string& folder, int error) {
  std::string shown = folder;
  if (shown.size() > 1 && shown.back() == platform::PathDelim) shown.pop_back();
  const std::string why = error == ENOENT || error == ENOTDIR
                              ? std::string("No such folder")
                              : std::generic_category().message(error);
  return "Error during the search operation !\n" + why + ": " + shown;
}

std::string TScan::FoundText(std::int32_t count) { return std::to_string(count) + " mp3 files"; }

}  // namespace core
