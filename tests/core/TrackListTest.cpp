#include "core/TrackList.h"

#include <gtest/gtest.h>

#include <string>

using core::TCellViews;
using core::TTrackList;

namespace {

// A row as a scan loads it: its number, a title, its folder and name.
TTrackList::TRow Loaded(int n, const std::string& title = "") {
  TTrackList::TRow row;
  row[core::colNumber] = std::to_string(n);
  row[core::colTitle] = title;
  row[core::colPath] = "/music/" + std::to_string(n / 1000) + "/";
  row[core::colFilename] = std::to_string(n) + ".mp3";
  return row;
}

}  // namespace

TEST(TrackList, HasAsManyRowsAsWereAddedAndDropsWritesOutsideThem) {
  TTrackList list;
  EXPECT_EQ(list.FoundCount(), 0);
  EXPECT_EQ(list.Cell(0, 0), "");
  EXPECT_EQ(list.Cell(core::colArtist, 0), "Artist");
  EXPECT_EQ(list.Cell(core::colFilename, 0), "Filename");
  list.SetCell(core::colArtist, 1, "lost");  // no row 1 yet
  EXPECT_EQ(list.Cell(core::colArtist, 1), "");

  for (int n = 1; n <= 12000; ++n) list.AddRow(Loaded(n));
  ASSERT_EQ(list.FoundCount(), 12000);
  for (int n : {1, 9999, 10000, 10001, 10002, 12000}) {
    EXPECT_EQ(list.Cell(core::colNumber, n), std::to_string(n));
    EXPECT_EQ(list.FileOfRow(n),
              "/music/" + std::to_string(n / 1000) + "/" + std::to_string(n) + ".mp3");
    EXPECT_EQ(list.RowBackup(core::colFilename, n), std::to_string(n) + ".mp3");
  }

  list.SetCell(core::colArtist, 12001, "lost");
  list.SetCell(core::ColCount, 1, "lost");
  list.SetCell(-1, 1, "lost");
  list.SetRow(-1, {});
  EXPECT_EQ(list.FoundCount(), 12000);
  EXPECT_EQ(list.Cell(core::colArtist, 12001), "");
  EXPECT_EQ(list.Cell(core::ColCount, 1), "");
  EXPECT_EQ(list.FileOfRow(12005), "");
  EXPECT_EQ(list.Row(12001), TCellViews{});
  EXPECT_EQ(list.RowBackup(core::colArtist, 12001), "");
  EXPECT_EQ(list.RowBackup(0, 1), "");
}

TEST(TrackList, CellsOfAnyLengthAndByteReadBackWhole) {
  // Lengths around those that take one, two and three length bytes, one longer than a block of
  // the store, and bytes of every value.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string cells[] = {"",
                               std::string(127, 'a'),
                               std::string(128, 'b'),
                               std::string(16383, 'c'),
                               std::string(16384, 'd'),
                               std::string(3 << 20, 'e'),
                               all};
  TTrackList list;
  list.AddRow(TCellViews{});
  for (const std::string& cell : cells) {
    list.SetCell(core::colComment, 1, cell);
    list.SetCell(core::colPath, 1, cell + "/");
    EXPECT_EQ(list.Cell(core::colComment, 1), cell) << cell.size();
    EXPECT_EQ(list.Cell(core::colPath, 1), cell + "/") << cell.size();
    EXPECT_EQ(list.Cell(core::colFilename, 1), "");
  }
}

TEST(TrackList, ABackupSlotKeepsItsRowAsItWasAdded) {
  TTrackList list;
  for (int n = 1; n <= 3; ++n) list.AddRow(Loaded(n, "title " + std::to_string(n)));

  // A row changed from views into the list itself, as Restore and the grid's editor do.
  TCellViews row = list.Row(2);
  row[core::colTitle] = list.RowBackup(core::colTitle, 3);
  row[core::colArtist] = "edited";
  list.SetRow(2, row);
  EXPECT_EQ(list.Cell(core::colTitle, 2), "title 3");
  EXPECT_EQ(list.Cell(core::colArtist, 2), "edited");
  EXPECT_EQ(list.Cell(core::colFilename, 2), "2.mp3");
  EXPECT_EQ(list.RowBackup(core::colTitle, 2), "title 2");
  EXPECT_EQ(list.RowBackup(core::colArtist, 2), "");
  // Set back, the row reads as its slot again.
  list.SetCell(core::colTitle, 2, "title 2");
  list.SetCell(core::colArtist, 2, "");
  EXPECT_EQ(list.Cell(core::colTitle, 2), "title 2");
  EXPECT_EQ(list.Cell(core::colArtist, 2), "");

  // A new, shorter list: rows go, slots stay; a slot takes its new row once there is one.
  list.SetCell(core::colTitle, 3, "edited 3");
  list.ClearRows();
  EXPECT_EQ(list.FoundCount(), 0);
  EXPECT_EQ(list.Cell(core::colTitle, 3), "");
  EXPECT_EQ(list.Cell(core::colTitle, 0), "Title");
  list.AddRow(Loaded(1, "new 1"));
  EXPECT_EQ(list.RowBackup(core::colTitle, 1), "new 1");
  EXPECT_EQ(list.RowBackup(core::colTitle, 2), "title 2");
  EXPECT_EQ(list.RowBackup(core::colTitle, 3), "title 3");
}

TEST(TrackList, EditsKeepTheStoreWithinTwiceWhatItHolds) {
  // Every row edited again and again, then a new list of the same files: the records dropped
  // are reclaimed and nothing live is lost.
  constexpr int kRows = 20000;
  TTrackList list;
  for (int n = 1; n <= kRows; ++n) list.AddRow(Loaded(n, "a title for row " + std::to_string(n)));
  const std::size_t loaded = list.StoredBytes();
  for (int round = 1; round <= 10; ++round) {
    for (int n = 1; n <= kRows; ++n)
      list.SetCell(core::colArtist, n, "artist " + std::to_string(round));
    EXPECT_LE(list.StoredBytes(), 2 * (2 * loaded) + (std::size_t{1} << 20)) << round;
  }
  for (int n : {1, kRows / 2, kRows}) {
    EXPECT_EQ(list.Cell(core::colArtist, n), "artist 10");
    EXPECT_EQ(list.RowBackup(core::colArtist, n), "");
    EXPECT_EQ(list.RowBackup(core::colTitle, n), "a title for row " + std::to_string(n));
  }
  for (int round = 1; round <= 3; ++round) {
    list.ClearRows();
    for (int n = 1; n <= kRows; ++n) list.AddRow(Loaded(n, "rescan " + std::to_string(round)));
  }
  EXPECT_LE(list.StoredBytes(), 2 * loaded + (std::size_t{1} << 20));
  EXPECT_EQ(list.Cell(core::colTitle, kRows), "rescan 3");
  EXPECT_EQ(list.RowBackup(core::colTitle, kRows), "rescan 3");
  EXPECT_EQ(list.Cell(core::colArtist, kRows), "");
}
