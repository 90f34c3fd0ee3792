#include "core/TrackList.h"

#include "platform/File.h"

namespace core {

const char* const ColumnTitles[ColCount] = {
    "", "Artist", "Title", "Album", "Year", "Genre", "Track", "Comment", "ID3", "Path", "Filename",
};
const int ColumnWidths[ColCount] = {30, 200, 200, 200, 40, 70, 40, 150, 35, 250, 300};

namespace {
const std::string kEmpty;
constexpr int kBackupCols = ColCount - 1;  // columns 1 to 10
}  // namespace

TTrackList::TTrackList(TUserInterface& ui)
    : ui_(ui),
      cells_(static_cast<std::size_t>(RowCount) * ColCount),
      backup_(static_cast<std::size_t>(BackupSlots) * kBackupCols) {
  for (int c = 1; c < ColCount; ++c) cells_[Index(c, 0)] = ColumnTitles[c];
}

const std::string& TTrackList::Cell(int col, int row) const {
  if (col < 0 || col >= ColCount || row < 0 || row >= RowCount) return kEmpty;
  return cells_[Index(col, row)];
}

void TTrackList::SetCell(int col, int row, std::string text) {
  if (col < 0 || col >= ColCount || row < 0 || row >= RowCount) return;
  cells_[Index(col, row)] = std::move(text);
}

std::string TTrackList::FileOfRow(int row) const {
  return Cell(colPath, row) + Cell(colFilename, row);
}

const std::string& TTrackList::RowBackup(int col, int slot) const {
  if (col < 1 || col >= ColCount || slot < 0 || slot >= BackupSlots) return kEmpty;
  return backup_[static_cast<std::size_t>(slot) * kBackupCols + static_cast<std::size_t>(col - 1)];
}

void TTrackList::BackupRow(std::int32_t n) {
  if (n < 1 || n >= BackupSlots) return;  // the store ends at slot 10001
  for (int c = 1; c < ColCount; ++c)
    backup_[static_cast<std::size_t>(n) * kBackupCols + static_cast<std::size_t>(c - 1)] =
        Cell(c, n);
}

void TTrackList::ClearDataRows() {
  for (int r = 1; r < RowCount; ++r)
    for (int c = 0; c < ColCount; ++c) cells_[Index(c, r)].clear();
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

std::string TTrackList::Trim(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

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
