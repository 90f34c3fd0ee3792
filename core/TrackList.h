#pragma once
// The track list: the grid's cells, the number of files the last scan found, and the scan-time
// copy of every row (the backup Restore reads). It holds text only: no file, tag or window;
// the commands (Scan.h, BatchCommands.h, CopyRename.h) fill and read it.
//
// The grid has 11 columns (Columns.h) and 10001 rows: row 0 holds the column titles, rows 1 to
// 10000 one file each. Column 0 holds the row number; a row's file is its Path cell followed
// directly by its Filename cell. Cells are byte strings, held as CellEncoding says.
//
// Rows are made when first written, in order, in room set aside once, so a row never moves; a
// row not made yet reads as empty. A backup slot stands for its row until the row changes, and
// only then takes a copy of it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Columns.h"

namespace core {

inline constexpr int RowCount = 10001;  // title row and 10000 data rows
inline constexpr int LastRow = RowCount - 1;
inline constexpr int BackupSlots = 10002;  // slots 0 to 10001; slot 0 is never written

class TTrackList {
 public:
  TTrackList();
  TTrackList(const TTrackList&) = delete;
  TTrackList& operator=(const TTrackList&) = delete;

  // Cell (col, row). Outside the grid (a row above 10000, say) a cell reads as the empty text and
  // a write to it is dropped.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);
  // The row's file: its Path cell followed directly by its Filename cell.
  std::string FileOfRow(int row) const;

  // Files the last scan reported; may exceed the 10000 rows.
  std::int32_t FoundCount() const { return found_count_; }

  // Slot `slot` of the copy of grid column `col` (1 to 10) taken when the scan loaded that row.
  // Empty outside the store. The text may change with the next write to the list: a caller that
  // writes while it needs the text takes a copy first.
  const std::string& RowBackup(int col, int slot) const;

  // Starts a new list: empties columns 0 to 10 of every data row (row 0 keeps its titles) and
  // sets FoundCount to 0. Each backup slot keeps what its row held.
  void ClearRows();
  // Counts one more found file: FoundCount goes up by one, to n, and backup slot n (up to 10001)
  // stands for row n from now on. Returns row n's 11 cells, empty, for its loader to fill at once;
  // nothing when row n lies past the grid.
  std::optional<std::span<std::string, ColCount>> AddFoundRow();

  // Fills the grid from rows read elsewhere instead of a scan: `rows[i]` becomes row i + 1 (all
  // 11 cells), every later row is emptied, FoundCount becomes the number of rows and each row is
  // copied into the backup as a scan would copy it. At most 10000 rows: the rest are dropped.
  // Its caller tells the user interface that the grid changed.
  using TRow = std::array<std::string, ColCount>;
  void SetRows(std::span<const TRow> rows);

 private:
  // Copies columns 1 to 10 of row n into slot n of the backup, for n up to 10001.
  void BackupRow(std::int32_t n);
  // Before row `row` changes: a backup slot that is still the row itself gets its own copy of
  // it (taken from the row's cells when `rowIsDropped`, leaving them unspecified).
  void DetachBackup(int row, bool rowIsDropped = false);
  static std::size_t BackupIndex(int col, int slot) {
    return static_cast<std::size_t>(slot) * (ColCount - 1) + static_cast<std::size_t>(col - 1);
  }
  // The cells of row `row` (0 to 10000), making it and every row before it first.
  std::string* MadeRow(int row);
  static std::size_t Index(int col, int row) {
    return static_cast<std::size_t>(row) * ColCount + static_cast<std::size_t>(col);
  }

  // Rows and slots are made when first written, in order; the ones not made yet read as empty.
  std::vector<std::string> cells_;   // up to RowCount rows of ColCount cells
  std::vector<std::string> backup_;  // up to BackupSlots slots of columns 1 to 10
  // A slot's copy is taken only when its row is about to change: until then the slot is the row
  // itself (most rows are never edited after their scan, so most are never copied).
  enum class TBackupKind : std::uint8_t { Empty, Row, Copy };
  std::vector<TBackupKind> backup_kind_;  // BackupSlots slots
  std::int32_t found_count_ = 0;
};

}  // namespace core
