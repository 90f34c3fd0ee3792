#pragma once
// The track list: the grid's cells, one row per file the last scan found, and the scan-time copy
// of every row (the backup Restore reads). It holds text only: no file, tag or window; the
// commands (Scan.h, BatchCommands.h, CopyRename.h) fill and read it.
//
// The grid has 11 columns (Columns.h) and FoundCount() + 1 rows: row 0 holds the column titles,
// rows 1 to FoundCount() one file each, as many as there are files. Column 0 holds the row number;
// a row's file is its Path cell followed directly by its Filename cell. Cells are byte strings,
// held as CellEncoding says.
//
// Backup slot n holds row n as it was when the list last gained a row n. It keeps that text when
// the row changes, and when a later list is shorter, until a row n is added again.
//
// The cells live in one store (RowStore.h), a record per row; a changed row gets a new record
// and the old one stays as long as its backup slot needs it. Cells are handed out as views into
// that store: a view holds until the next change to the list.
//
// One thread changes the list at a time (a command's); one other thread (a window's) may read it
// meanwhile while it holds Lock(), which every change takes. Reads on the changing thread need
// no lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/Columns.h"
#include "core/RowStore.h"
#include "platform/CodePage.h"

namespace core {

class TTrackList {
 public:
  // A row's 11 cells as strings of their own, as a loader fills them.
  using TRow = std::array<std::string, ColCount>;

  TTrackList();
  TTrackList(const TTrackList&) = delete;
  TTrackList& operator=(const TTrackList&) = delete;

  // Rows 1 to FoundCount hold files.
  std::int32_t FoundCount() const { return static_cast<std::int32_t>(rows_.size() - 1); }

  // Cell (col, row); the empty text outside the grid (a row above FoundCount, say).
  std::string_view Cell(int col, int row) const;
  // The 11 cells of row `row`; all empty outside the grid.
  TCellViews Row(int row) const;
  // The row's file: its Path cell followed directly by its Filename cell.
  std::string FileOfRow(int row) const;

  // Sets one cell, or all 11 cells of a row (which may be views into this list). A write
  // outside the grid is dropped.
  void SetCell(int col, int row, std::string_view text);
  void SetRow(int row, const TCellViews& cells);

  // Column `col` (1 to 10) of backup slot `slot`; the empty text for a slot never filled.
  std::string_view RowBackup(int col, int slot) const;

  // Starts a new list: drops rows 1 to FoundCount (row 0 keeps its titles), so FoundCount is 0.
  // Each backup slot keeps what it held.
  void ClearRows();
  // Adds row FoundCount + 1 holding `cells` (the number cell too); its backup slot holds it from
  // now on.
  void AddRow(const TCellViews& cells);
  void AddRow(const TRow& cells);

  // The bytes the store holds, live and dropped: never much more than twice the live ones.
  std::size_t StoredBytes() const { return store_.Bytes(); }

  // Whether a row was changed (SetCell, SetRow) since the list was last started (ClearRows).
  bool Edited() const { return edited_; }
  // How many times the list was started anew (ClearRows): rows shown from before may now be
  // other rows, even when there are as many or more.
  std::uint64_t Starts() const { return starts_; }

  // The legacy code page (ID3v1, ID3v2 encoding 0) the rows are read in and written back in:
  // the scan, the row writer and the batch commands over this list take it from here.
  // Windows-1252 until set; set it between commands.
  const platform::TCodePage& CodePage() const { return code_page_; }
  void SetCodePage(const platform::TCodePage& page) { code_page_ = page; }

  // Held by a reader on another thread than the one changing the list, for as long as it reads
  // (and keeps views).
  std::unique_lock<std::mutex> Lock() const;

 private:
  void SetRowLocked(int row, const TCellViews& cells);
  int Rows() const { return static_cast<int>(rows_.size()); }
  // Counts the record at `ref` as dropped unless `keeper` (a backup slot, or row) refers to it.
  void Drop(TRowStore::TRef ref, TRowStore::TRef keeper);
  // Copies the live records into a fresh store once the dropped ones outweigh them.
  void CompactIfWasteful();

  TRowStore store_;
  std::vector<TRowStore::TRef> rows_;    // row 0 (the titles) to row FoundCount
  std::vector<TRowStore::TRef> backup_;  // slot 0 (never written) to the longest list's last row
  std::size_t dropped_ = 0;              // bytes of records neither a row nor a slot refers to
  std::string record_;                   // a changed row's record, made before it is stored
  bool edited_ = false;
  std::uint64_t starts_ = 0;
  platform::TCodePage code_page_;
  mutable std::mutex mutex_;
};

}  // namespace core
