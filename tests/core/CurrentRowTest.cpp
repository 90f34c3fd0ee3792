/*
 * Checks that ShowCurrentRow copies row 7's number, artist, title and file name into the interface
 * labels and resets every progress bar to zero.
 */
#include "core/CurrentRow.h"

#include <gtest/gtest.h>

#include "ScriptedUserInterface.h"

using testing_support::ScriptedUserInterface;

TEST(CurrentRow, ShowCurrentRowFillsTheLabelsAndZeroesEveryBar) {
  ScriptedUserInterface ui;
  core::TTrackList list;
  for (int bar = 0; bar < core::ProgressBarCount; ++bar)
    ui.progress[static_cast<core::TProgressBar>(bar)] = 40 + bar;
  for (int r = 1; r <= 7; ++r) list.AddRow(core::TCellViews{});
  list.SetCell(core::colArtist, 7, "Artist 7");
  list.SetCell(core::colTitle, 7, "Title 7");
  list.SetCell(core::colFilename, 7, "seven.mp3");
  core::ShowCurrentRow(list, ui, 7);
  EXPECT_EQ(ui.labels[core::TLabel::RowNumber], "7");
  EXPECT_EQ(ui.labels[core::TLabel::Artist], "Artist 7");
  EXPECT_EQ(ui.labels[core::TLabel::Title], "Title 7");
  EXPECT_EQ(ui.labels[core::TLabel::FileName], "seven.mp3");
  for (int bar = 0; bar < core::ProgressBarCount; ++bar)
    EXPECT_EQ(ui.progress[static_cast<core::TProgressBar>(bar)], 0) << bar;
}
