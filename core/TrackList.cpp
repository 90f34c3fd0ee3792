#include "core/TrackList.h"

#include <limits>
#include <stdexcept>

namespace core {

namespace {
// Dropped records are let grow to this much before the store is compacted at all.
constexpr std::size_t kMinDropped = std::size_t{1} << 20;
}  // namespace

TTrackList::TTrackList() {
  TCellViews titles;
  for (int c = 0; c < ColCount; ++c) titles[static_cast<std::size_t>(c)] = ColumnTitles[c];
  rows_.push_back(store_.Append(titles));
  backup_.emplace_back();
}

std::string_view TTrackList::Cell(int col, int row) const {
  if (col < 0 || col >= ColCount || row < 0 || row >= Rows()) return {};
  return store_.Cell(rows_[static_cast<std::size_t>(row)], col);
}

TCellViews TTrackList::Row(int row) const {
  if (row < 0 || row >= Rows()) return {};
  return store_.Cells(rows_[static_cast<std::size_t>(row)]);
}

std::string TTrackList::FileOfRow(int row) const {
  std::string file(Cell(colPath, row));
  file += Cell(colFilename, row);
  return file;
}

std::unique_lock<std::mutex> TTrackList::Lock() const { return std::unique_lock(mutex_); }

void TTrackList::SetCell(int col, int row, std::string_view text) {
  const std::lock_guard lock(mutex_);
  if (col < 0 || col >= ColCount || row < 0 || row >= Rows()) return;
  TCellViews cells = Row(row);
  cells[static_cast<std::size_t>(col)] = text;
  SetRowLocked(row, cells);
}

void TTrackList::SetRow(int row, const TCellViews& cells) {
  const std::lock_guard lock(mutex_);
  SetRowLocked(row, cells);
}

void TTrackList::SetRowLocked(int row, const TCellViews& cells) {
  if (row < 0 || row >= Rows()) return;
  // The cells may lie in the store: the record is made before anything is stored or dropped.
  TRowStore::Encode(cells, record_);
  const auto n = static_cast<std::size_t>(row);
  const TRowStore::TRef old = rows_[n];
  if (store_.Record(old) == record_) return;
  // A row changed back to what its slot holds shares the slot's record again.
  const TRowStore::TRef slot = backup_[n];
  rows_[n] = slot.Valid() && store_.Record(slot) == record_ ? slot : store_.Append(record_);
  edited_ = true;
  Drop(old, slot);
  CompactIfWasteful();
}

std::string_view TTrackList::RowBackup(int col, int slot) const {
  if (col < 1 || col >= ColCount || slot < 1 || slot >= static_cast<int>(backup_.size())) return {};
  const TRowStore::TRef ref = backup_[static_cast<std::size_t>(slot)];
  return ref.Valid() ? store_.Cell(ref, col) : std::string_view();
}

void TTrackList::ClearRows() {
  const std::lock_guard lock(mutex_);
  edited_ = false;
  ++starts_;
  for (std::size_t n = 1; n < rows_.size(); ++n) Drop(rows_[n], backup_[n]);
  rows_.resize(1);
  CompactIfWasteful();
}

void TTrackList::AddRow(const TCellViews& cells) {
  const std::lock_guard lock(mutex_);
  const std::size_t n = rows_.size();
  if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("too many rows");
  const TRowStore::TRef ref = store_.Append(cells);
  rows_.push_back(ref);
  if (backup_.size() == n) {
    backup_.push_back(ref);
  } else {
    Drop(backup_[n], {});
    backup_[n] = ref;
  }
  CompactIfWasteful();
}

void TTrackList::AddRow(const TRow& cells) {
  TCellViews views;
  for (std::size_t c = 0; c < views.size(); ++c) views[c] = cells[c];
  AddRow(views);
}

void TTrackList::Drop(TRowStore::TRef ref, TRowStore::TRef keeper) {
  if (ref.Valid() && ref != keeper) dropped_ += store_.Record(ref).size();
}

void TTrackList::CompactIfWasteful() {
  if (dropped_ < kMinDropped || dropped_ * 2 < store_.Bytes()) return;
  // Rows and slots in order, so a row and its slot lie near each other; a slot that is its
  // row's own record stays shared.
  TRowStore fresh;
  for (std::size_t n = 0; n < backup_.size(); ++n) {
    const TRowStore::TRef row = n < rows_.size() ? rows_[n] : TRowStore::TRef{};
    const TRowStore::TRef slot = backup_[n];
    const TRowStore::TRef moved = row.Valid() ? fresh.Append(store_.Record(row)) : row;
    if (slot.Valid()) backup_[n] = slot == row ? moved : fresh.Append(store_.Record(slot));
    if (row.Valid()) rows_[n] = moved;
  }
  store_ = std::move(fresh);
  dropped_ = 0;
}

}  // namespace core
