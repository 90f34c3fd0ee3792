#include "core/TrackList.h"

namespace core {

namespace {
const std::string kEmpty;
constexpr int kBackupCols = ColCount - 1;  // columns 1 to 10
}  // namespace

TTrackList::TTrackList() {
  // Room for every row is set aside at once, so rows made later never move the ones before them;
  // the memory is touched only when a row is made.
  cells_.reserve(static_cast<std::size_t>(RowCount) * ColCount);
  backup_.reserve(static_cast<std::size_t>(BackupSlots) * kBackupCols);
  backup_kind_.resize(BackupSlots, TBackupKind::Empty);
  std::string* titles = MadeRow(0);
  for (int c = 1; c < ColCount; ++c) titles[c] = ColumnTitles[c];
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

std::optional<std::span<std::string, ColCount>> TTrackList::AddFoundRow() {
  ++found_count_;
  const std::int32_t n = found_count_;
  BackupRow(n);
  if (n >= RowCount) return std::nullopt;
  return std::span<std::string, ColCount>(MadeRow(n), ColCount);
}

void TTrackList::SetRows(std::span<const TRow> rows) {
  ClearRows();
  if (rows.size() > static_cast<std::size_t>(LastRow)) rows = rows.first(LastRow);
  found_count_ = static_cast<std::int32_t>(rows.size());
  for (std::int32_t n = 1; n <= found_count_; ++n) {
    const TRow& row = rows[static_cast<std::size_t>(n - 1)];
    std::string* cells = MadeRow(n);
    for (int c = 0; c < ColCount; ++c) cells[c] = row[static_cast<std::size_t>(c)];
    BackupRow(n);
  }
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

void TTrackList::ClearRows() {
  // The backups of the rows keep what the rows held; the rows keep storage for the next scan.
  for (int r = 1; Index(0, r) < cells_.size(); ++r) {
    DetachBackup(r, true);
    for (int c = 0; c < ColCount; ++c) cells_[Index(c, r)].clear();
  }
  found_count_ = 0;
}

}  // namespace core
