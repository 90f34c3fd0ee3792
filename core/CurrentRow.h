#pragma once
// What the window does with the grid's current row: shows it in the labels, and plays its file.

#include "core/TrackList.h"
#include "core/UserInterface.h"

namespace core {

// Shows row `row` in the row number, artist, title and file name labels and sets every progress
// bar to 0.
void ShowCurrentRow(const TTrackList& list, TUserInterface& ui, int row);

// Play Mp3: opens the row's file with the desktop's program for it; nothing when no file of that
// name exists (a folder does not count).
void PlayRowFile(const TTrackList& list, TUserInterface& ui, int row);

}  // namespace core
