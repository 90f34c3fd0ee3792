#include "core/TrackList.h"

#include <gtest/gtest.h>

using core::TTrackList;

TEST(TrackList, StartsWithTitlesAndEmptyRowsAndDropsWritesOutsideTheGrid) {
  TTrackList list;
  EXPECT_EQ(list.FoundCount(), 0);
  EXPECT_EQ(list.Cell(0, 0), "");
  EXPECT_EQ(list.Cell(core::colArtist, 0), "Artist");
  EXPECT_EQ(list.Cell(core::colFilename, 0), "Filename");
  EXPECT_EQ(list.Cell(core::colArtist, 1), "");

  list.SetCell(core::colPath, core::LastRow, "/a/");
  list.SetCell(core::colFilename, core::LastRow, "b.mp3");
  EXPECT_EQ(list.FileOfRow(core::LastRow), "/a/b.mp3");

  list.SetCell(core::colArtist, core::LastRow + 1, "lost");
  list.SetCell(core::ColCount, 1, "lost");
  list.SetCell(-1, 1, "lost");
  EXPECT_EQ(list.Cell(core::colArtist, core::LastRow + 1), "");
  EXPECT_EQ(list.Cell(core::ColCount, 1), "");
  EXPECT_EQ(list.FileOfRow(core::LastRow + 5), "");
  EXPECT_EQ(list.RowBackup(core::colArtist, core::BackupSlots), "");
  EXPECT_EQ(list.RowBackup(0, 1), "");
}
