#include "core/TrackList.h"

#include <gtest/gtest.h>

#include "ScriptedUserInterface.h"

using core::TTrackList;
using testing_support::ScriptedUserInterface;

TEST(TrackList, StartsWithTitlesAndEmptyRowsAndDropsWritesOutsideTheGrid) {
  ScriptedUserInterface ui;
  TTrackList list(ui);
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

TEST(TrackList, ShowCurrentRowFillsTheLabelsAndZeroesEveryBar) {
  ScriptedUserInterface ui;
  TTrackList list(ui);
  for (int bar = 0; bar < core::ProgressBarCount; ++bar)
    ui.progress[static_cast<core::TProgressBar>(bar)] = 40 + bar;
  list.SetCell(core::colArtist, 7, "Artist 7");
  list.SetCell(core::colTitle, 7, "Title 7");
  list.SetCell(core::colFilename, 7, "seven.mp3");
  list.ShowCurrentRow(7);
  EXPECT_EQ(ui.labels[core::TLabel::RowNumber], "7");
  EXPECT_EQ(ui.labels[core::TLabel::Artist], "Artist 7");
  EXPECT_EQ(ui.labels[core::TLabel::Title], "Title 7");
  EXPECT_EQ(ui.labels[core::TLabel::FileName], "seven.mp3");
  for (int bar = 0; bar < core::ProgressBarCount; ++bar)
    EXPECT_EQ(ui.progress[static_cast<core::TProgressBar>(bar)], 0) << bar;
}

TEST(TrackList, FoundTextAndTrim) {
  EXPECT_EQ(TTrackList::FoundText(1), "1 mp3 files");
  EXPECT_EQ(TTrackList::FoundText(10001), "10001 mp3 files");

  EXPECT_EQ(TTrackList::Trim("  /music  "), "/music");
  EXPECT_EQ(TTrackList::Trim(std::string("\0\t /a b\x1f \n", 11)), "/a b");
  EXPECT_EQ(TTrackList::Trim(" \t "), "");
  EXPECT_EQ(TTrackList::Trim("\xa0x\xa0"), "\xa0x\xa0");  // only codes 0 to 32 go
}
