#include "core/TrackList.h"

#include <gtest/gtest.h>

#include <stdexcept>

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
  for (int bar = 1; bar <= 6; ++bar) ui.progress[bar] = 40 + bar;
  list.SetCell(core::colArtist, 7, "Artist 7");
  list.SetCell(core::colTitle, 7, "Title 7");
  list.SetCell(core::colFilename, 7, "seven.mp3");
  list.ShowCurrentRow(7);
  EXPECT_EQ(ui.labels[1], "7");
  EXPECT_EQ(ui.labels[2], "Artist 7");
  EXPECT_EQ(ui.labels[3], "Title 7");
  EXPECT_EQ(ui.labels[4], "seven.mp3");
  for (int bar = 1; bar <= 6; ++bar) EXPECT_EQ(ui.progress[bar], 0) << bar;
}

TEST(TrackList, ProgressRoundsHalvesToTheEvenNeighbour) {
  const int eight[] = {12, 25, 38, 50, 62, 75, 88, 100};
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(TTrackList::ProgressValue(r, 8), eight[r - 1]) << r;
  EXPECT_EQ(TTrackList::ProgressValue(1, 40), 2);  // 2.5
  EXPECT_EQ(TTrackList::ProgressValue(3, 40), 8);  // 7.5
  EXPECT_EQ(TTrackList::ProgressValue(1, 3), 33);
  EXPECT_EQ(TTrackList::ProgressValue(2, 3), 67);
  EXPECT_EQ(TTrackList::ProgressValue(10005, 10005), 100);
  EXPECT_EQ(TTrackList::ProgressValue(1, 0), 0);
}

TEST(TrackList, TextHelpers) {
  EXPECT_EQ(TTrackList::FoundText(1), "1 mp3 files");
  EXPECT_EQ(TTrackList::FoundText(10001), "10001 mp3 files");

  EXPECT_EQ(TTrackList::Trim("  /music  "), "/music");
  EXPECT_EQ(TTrackList::Trim(std::string("\0\t /a b\x1f \n", 11)), "/a b");
  EXPECT_EQ(TTrackList::Trim(" \t "), "");
  EXPECT_EQ(TTrackList::Trim("\xa0x\xa0"), "\xa0x\xa0");  // only codes 0 to 32 go

  EXPECT_EQ(TTrackList::ErrorReportText("File access denied"), "File access denied.");
  EXPECT_EQ(TTrackList::ErrorReportText("Done."), "Done.");
  EXPECT_EQ(TTrackList::ErrorReportText("Really !"), "Really !");  // "!" is below "."
  EXPECT_EQ(TTrackList::ErrorReportText("I/O error 5"), "I/O error 5.");
  EXPECT_EQ(TTrackList::ErrorReportText(""), "");
}

TEST(TrackList, ReportErrorShowsTheErrorBox) {
  ScriptedUserInterface ui;
  TTrackList list(ui);
  list.ReportError(std::runtime_error("Invalid filename"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Invalid filename.");
  EXPECT_EQ(ui.messages[0].caption, "Tessaline v.1.0.");
  EXPECT_EQ(ui.messages[0].buttons, core::TButtons::OK);
  EXPECT_EQ(ui.messages[0].icon, core::TIcon::Error);
}
