#pragma once
// The track list without a window: the grid's cells, the scan that fills them, the scan-time copy
// of every row, and the two tag objects every command reads and writes through.
//
// The grid has 11 columns and 10001 rows: row 0 holds the column titles, rows 1 to 10000 one file
// each. Column 0 holds the row number; a row's file is its Path cell followed directly by its
// Filename cell. Cells are byte strings, held as CellEncoding (Columns.h) says.

#include <array>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "core/Columns.h"
#include "core/UserInterface.h"
#include "platform/File.h"
#include "search/EasyFileSearch.h"
#include "tags/ID3v1.h"
#include "tags/ID3v2.h"

namespace core {

inline constexpr int RowCount = 10001;  // title row and 10000 data rows
inline constexpr int LastRow = RowCount - 1;
inline constexpr int BackupSlots = 10002;  // slots 0 to 10001; slot 0 is never written

class TTrackList {
 public:
  explicit TTrackList(TUserInterface& ui);
  TTrackList(const TTrackList&) = delete;
  TTrackList& operator=(const TTrackList&) = delete;

  TUserInterface& UI() const { return ui_; }

  // The two tag objects every command loads and saves through, and the search component.
  TID3v1& ID3v1() { return id3v1_; }
  TID3v2& ID3v2() { return id3v2_; }
  TEasyFileSearch& EasyFileSearch1() { return easy_file_search_; }

  // The masks of a scan: the one item of the window's hidden list box.
  static const std::vector<std::string>& ListBox1Items();

  // Search: trims the path field, then lists every "*.mp3" under it, one row per entry, with
  // the entry's merged tags. An empty path shows a message and changes nothing; a walk that
  // fails shows a message after the rows found up to then.
  void Search();
  // The search component's found-entry event: counts the entry and, while the grid has room,
  // loads it into the next row, copies the row into the backup and updates the found label.
  void EasyFileSearch1FileFound(const TFileInformations& found);

  // Fills the tag columns of one row (cells 0 to 10, in column order) from the tags a row's
  // file holds. `v1Read` and `v2Read` tell whether LoadTag could read the file.
  static void MergeTags(std::span<std::string, ColCount> row, bool v1Read, const TID3v1& v1,
                        bool v2Read, const TID3v2& v2);

  // Cell (col, row). Outside the grid (a row above 10000, say) a cell reads as the empty text and
  // a write to it is dropped.
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);
  // The row's file: its Path cell followed directly by its Filename cell.
  std::string FileOfRow(int row) const;

  // Fills the grid from rows read elsewhere instead of a scan: `rows[i]` becomes row i + 1 (all
  // 11 cells), every later row is emptied, FoundCount becomes the number of rows and each row is
  // copied into the backup as a scan would copy it. At most 10000 rows: the rest are dropped.
  using TRow = std::array<std::string, ColCount>;
  void SetRows(std::span<const TRow> rows);

  // Files the last scan reported; may exceed the 10000 rows.
  std::int32_t FoundCount() const { return found_count_; }

  // Slot `slot` of the copy of grid column `col` (1 to 10) taken when the scan loaded that row.
  // Empty outside the store. The text may change with the next write to the list: a caller that
  // writes while it needs the text takes a copy first.
  const std::string& RowBackup(int col, int slot) const;

  // Play Mp3: opens the row's file with the desktop's program for it; nothing when no file of
  // that name exists (a folder does not count).
  void PlayMp3(int row);

  // Shows row `row` in the row number, artist, title and file name labels and sets every
  // progress bar to 0.
  void ShowCurrentRow(int row);

  // "<count> mp3 files".
  static std::string FoundText(std::int32_t count);
  // `text` without the characters of codes 0 to 32 at either end.
  static std::string Trim(const std::string& text);

 private:
  // Closes the folder the scan opened its files in.
  void CloseFolder();
  // Empties columns 0 to 10 of every data row; row 0 keeps its titles.
  void ClearDataRows();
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

  TUserInterface& ui_;
  TID3v1 id3v1_;
  TID3v2 id3v2_;
  TEasyFileSearch easy_file_search_;
  // Rows and slots are made when first written, in order; the ones not made yet read as empty.
  std::vector<std::string> cells_;   // up to RowCount rows of ColCount cells
  std::vector<std::string> backup_;  // up to BackupSlots slots of columns 1 to 10
  // A slot's copy is taken only when its row is about to change: until then the slot is the row
  // itself (most rows are never edited after their scan, so most are never copied).
  enum class TBackupKind : std::uint8_t { Empty, Row, Copy };
  std::vector<TBackupKind> backup_kind_;  // BackupSlots slots
  std::int32_t found_count_ = 0;
  // The folder of the files being loaded, open while a scan runs, and its path.
  platform::Folder folder_;
  std::string folder_path_;
};

}  // namespace core
