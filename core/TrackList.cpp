#include "core/TrackList.h"

#include "platform/File.h"
#include "platform/Text.h"

namespace core {

const char* const ColumnTitles[ColCount] = {
    "", "Artist", "Title", "Album", "Year", "Genre", "Track", "Comment", "ID3", "Path", "Filename",
};
const int ColumnWidths[ColCount] = {30, 200, 200, 200, 40, 70, 40, 150, 35, 250, 300};

namespace {
const std::string kEmpty;
constexpr int kBackupCols = ColCount - 1;  // columns 1 to 10
}  // namespace

TTrackList::TTrackList(TUserInterface& ui) : ui_(ui) {
  // Room for every row is set aside at once, so rows made later never move the ones before them;
  // the memory is touched only when a row is made.
  cells_.reserve(static_cast<std::size_t>(RowCount) * ColCount);
  backup_.reserve(static_cast<std::size_t>(BackupSlots) * kBackupCols);
  backup_kind_.resize(BackupSlots, TBackupKind::Empty);
  std::string* titles = MadeRow(0);
  for (int c = 1; c < ColCount; ++c) titles[c] = ColumnTitles[c];
  // The search component's settings as the window stores them.
  easy_file_search_.SetFileNames(ListBox1Items());
  easy_file_search_.SetRootPath(std::string(".") + platform::PathDelim);
  easy_file_search_.SetSearchOptions(TOptions::All());
  easy_file_search_.SetFilterKind(TFilter());
  easy_file_search_.SetDateFilterFirstDate(38547.0);  // 14 July 2005
  easy_file_search_.SetDateFilterSecondDate(38547.0);
  easy_file_search_.SetOnFileFound(
      [this](const TFileInformations& found) { EasyFileSearch1FileFound(found); });
}

const std::vector<std::string>& TTrackList::ListBox1Items() {
  static const std::vector<std::string> items{"*.mp3"};
  return items;
}

void TTrackList::Search() {
  const std::string path = Trim(ui_.PathText());
  ui_.SetPathText(path);
  if (path.empty()) {
    ui_.MessageBox("You must enter a pathname !", std::string("ERROR - ") + AppTitle, TButtons::OK,
                   TIcon::None);
    ui_.FocusControl(TFocusTarget::Button2);
    return;
  }
  for (int label = 1; label <= 5; ++label) ui_.SetLabel(label, "");
  ClearDataRows();
  found_count_ = 0;

  easy_file_search_.SetRootPath(path);
  easy_file_search_.FileNames() = ListBox1Items();
  easy_file_search_.SetSearchOptions(TOptions::All());
  easy_file_search_.SetFilterKind(TFilter());
  // A row takes only the entry's folder and name; its file's status is read when it is opened.
  easy_file_search_.SetReportStatus(false);
  bool walked = false;
  try {
    walked = easy_file_search_.RunSearch();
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

void TTrackList::EasyFileSearch1FileFound(const TFileInformations& found) {
  ++found_count_;
  const std::int32_t n = found_count_;
  if (n < RowCount) {
    std::span<std::string, ColCount> row(MadeRow(n), ColCount);
    row[colNumber] = std::to_string(n);
    row[colPath] = found.Path;
    row[colFilename] = found.Name;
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
    MergeTags(row, v1Read, id3v1_, v2Read, id3v2_);
  }
  BackupRow(n);
  ui_.SetLabel(5, FoundText(n));
}

void TTrackList::CloseFolder() {
  // Kept open past the scan, it could stand for a folder since renamed or replaced.
  folder_.Close();
  folder_path_.clear();
}

void TTrackList::MergeTags(std::span<std::string, ColCount> row, bool v1Read, const TID3v1& v1,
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

const std::string& TTrackList::Cell(int col, int row) const {
  if (col < 0 || col >= ColCount || row < 0 || row >= RowCount) return kEmpty;
  const std::size_t i = Index(col, row);
  return i < cells_.size() ? cells_[i] : kEmpty;
}

void TTrackList::SetCell(int col, int row, std::string text) {
  if (col < 0 || col >= ColCount || row < 0 || row >= RowCount) return;
  // A row not made yet is empty already.
  if (text.empty() && Index(col, row) >= cells_.size()) return;
  if (col != colNumber) DetachBackup(row);
  MadeRow(row)[col] = std::move(text);
}

std::string* TTrackList::MadeRow(int row) {
  const std::size_t end = Index(0, row + 1);
  if (cells_.size() < end) cells_.resize(end);
  return &cells_[Index(0, row)];
}

std::string TTrackList::FileOfRow(int row) const {
  return Cell(colPath, row) + Cell(colFilename, row);
}

void TTrackList::SetRows(std::span<const TRow> rows) {
  ClearDataRows();
  if (rows.size() > static_cast<std::size_t>(LastRow)) rows = rows.first(LastRow);
  found_count_ = static_cast<std::int32_t>(rows.size());
  for (std::int32_t n = 1; n <= found_count_; ++n) {
    const TRow& row = rows[static_cast<std::size_t>(n - 1)];
    std::string* cells = MadeRow(n);
    for (int c = 0; c < ColCount; ++c) cells[c] = row[static_cast<std::size_t>(c)];
    BackupRow(n);
  }
  ui_.GridChanged();
}

const std::string& TTrackList::RowBackup(int col, int slot) const {
  if (col < 1 || col >= ColCount || slot < 0 || slot >= BackupSlots) return kEmpty;
  switch (backup_kind_[static_cast<std::size_t>(slot)]) {
    case TBackupKind::Row:
      return Cell(col, slot);
    case TBackupKind::Copy:
      return backup_[BackupIndex(col, slot)];
    case TBackupKind::Empty:
      break;
  }
  return kEmpty;
}

void TTrackList::BackupRow(std::int32_t n) {
  if (n < 1 || n >= BackupSlots) return;  // the store ends at slot 10001
  backup_kind_[static_cast<std::size_t>(n)] = TBackupKind::Row;
}

void TTrackList::DetachBackup(int row, bool rowIsDropped) {
  if (row < 1 || row >= BackupSlots) return;
  TBackupKind& kind = backup_kind_[static_cast<std::size_t>(row)];
  if (kind != TBackupKind::Row) return;
  const std::size_t end = BackupIndex(ColCount - 1, row) + 1;
  if (backup_.size() < end) backup_.resize(end);
  const std::size_t cells = Index(0, row);
  for (int c = 1; c < ColCount; ++c) {
    std::string& slot = backup_[BackupIndex(c, row)];
    if (cells >= cells_.size())
      slot.clear();
    else if (rowIsDropped)
      slot.swap(cells_[cells + static_cast<std::size_t>(c)]);  // both keep some storage
    else
      slot = cells_[cells + static_cast<std::size_t>(c)];
  }
  kind = TBackupKind::Copy;
}

void TTrackList::ClearDataRows() {
  // The backups of the rows keep what the rows held; the rows keep storage for the next scan.
  for (int r = 1; Index(0, r) < cells_.size(); ++r) {
    DetachBackup(r, true);
    for (int c = 0; c < ColCount; ++c) cells_[Index(c, r)].clear();
  }
}

void TTrackList::PlayMp3(int row) {
  const std::string file = FileOfRow(row);
  if (platform::FileExists(file)) ui_.ShellOpen(file);
}

void TTrackList::ShowCurrentRow(int row) {
  ui_.SetLabel(1, std::to_string(row));
  ui_.SetLabel(2, Cell(colArtist, row));
  ui_.SetLabel(3, Cell(colTitle, row));
  ui_.SetLabel(4, Cell(colFilename, row));
  for (int bar = 1; bar <= 6; ++bar) ui_.SetProgress(bar, 0);
}

std::string TTrackList::FoundText(std::int32_t count) {
  return std::to_string(count) + " mp3 files";
}

std::string TTrackList::Trim(const std::string& text) { return platform::Trim(text); }

int TTrackList::ProgressValue(std::int64_t r, std::int64_t n) {
  if (n <= 0) return 0;
  const std::int64_t whole = r * 100 / n;
  const std::int64_t twice_rest = 2 * (r * 100 % n);
  if (twice_rest > n || (twice_rest == n && whole % 2 != 0)) return static_cast<int>(whole + 1);
  return static_cast<int>(whole);
}

std::string TTrackList::ErrorReportText(const std::string& what) {
  if (!what.empty() && static_cast<unsigned char>(what.back()) > '.') return what + ".";
  return what;
}

void TTrackList::ReportError(const std::exception& error) {
  ui_.MessageBox(ErrorReportText(error.what()), AppTitle, TButtons::OK, TIcon::Error);
}

}  // namespace core
