#include "core/Scan.h"

#include "platform/Text.h"

namespace core {

TScan::TScan(TTrackList& list, TUserInterface& ui) : list_(list), ui_(ui) {
  // The search component's settings as the window stores them.
  file_search_.SetFileNames(Masks());
  file_search_.SetRootPath(std::string(".") + platform::PathDelim);
  file_search_.SetSearchOptions(TOptions::All());
  file_search_.SetFilterKind(TFilter());
  file_search_.SetDateFilterFirstDate(38547.0);  // 14 July 2005
  file_search_.SetDateFilterSecondDate(38547.0);
  file_search_.SetOnFileFound([this](const TFileInformations& found) { FileFound(found); });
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
  file_search_.SetSearchOptions(TOptions::All());
  file_search_.SetFilterKind(TFilter());
  // A row takes only the entry's folder and name; its file's status is read when it is opened.
  file_search_.SetReportStatus(false);
  bool walked = false;
  try {
    walked = file_search_.RunSearch();
  } catch (...) {
    CloseFolder();
    ui_.GridChanged();
    throw;
  }
  CloseFolder();
  ui_.GridChanged();
  if (!walked)
    ui_.MessageBox("Error during the search operation !", "ERROR", TButtons::OK, TIcon::None);
}

void TScan::FileFound(const TFileInformations& found) {
  if (const auto row = list_.AddFoundRow()) {
    (*row)[colNumber] = std::to_string(list_.FoundCount());
    (*row)[colPath] = found.Path;
    (*row)[colFilename] = found.Name;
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
    MergeTags(*row, v1Read, id3v1_, v2Read, id3v2_);
  }
  ui_.SetLabel(TLabel::FoundCount, FoundText(list_.FoundCount()));
}

void TScan::CloseFolder() {
  // Kept open past the scan, it could stand for a folder since renamed or replaced.
  folder_.Close();
  folder_path_.clear();
}

void TScan::MergeTags(std::span<std::string, ColCount> row, bool v1Read, const TID3v1& v1,
                      bool v2Read, const TID3v2& v2) {
  if (v1Read && v1.TagFound) {
    row[colID3] = "V1";
    row[colArtist] = v1.Artist;
    row[colTitle] = v1.Title;
    row[colAlbum] = v1.Album;
    row[colYear] = v1.Year;
    if (v1.GenreCode < GenreNames.size()) row[colGenre] = GenreNames[v1.GenreCode];
    row[colTrack] = std::to_string(v1.Track);
    row[colComment] = v1.Comment;
  }
  if (v2Read && v2.TagFound) {
    row[colID3] += "V2";
    // The longer text wins; at equal length the ID3v1 text stays.
    auto longer = [](std::string& cell, const std::string& text) {
      if (text.size() > cell.size()) cell = text;
    };
    longer(row[colArtist], v2.Artist);
    longer(row[colTitle], v2.Title);
    longer(row[colAlbum], v2.Album);
    longer(row[colYear], v2.Year);
    if (row[colGenre].empty()) row[colGenre] = v2.Genre;
    if (v2.Track > 0) row[colTrack] = std::to_string(v2.Track);
    longer(row[colComment], v2.Comment);
  }
}

std::string TScan::FoundText(std::int32_t count) { return std::to_string(count) + " mp3 files"; }

}  // namespace core
