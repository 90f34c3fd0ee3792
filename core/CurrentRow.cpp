/*
 * Shows one row of the track list in the window's labels and resets every progress bar, or opens a
 * row's file with the desktop's program when a file of that name exists.
 */
#include "core/CurrentRow.h"

#include <string>

#include "platform/File.h"

namespace core {

void ShowCurrentRow(const TTrackList& list, TUserInterface& ui, int row) {
  ui.SetLabel(TLabel::RowNumber, std::to_string(row));
  ui.SetLabel(TLabel::Artist, std::string(list.Cell(colArtist, row)));
  ui.SetLabel(TLabel::Title, std::string(list.Cell(colTitle, row)));
  ui.SetLabel(TLabel::FileName, std::string(list.Cell(colFilename, row)));
  // Each bar is reached by casting its number, so the bars run from 0 to ProgressBarCount - 1.
  for (int bar = 0; bar < ProgressBarCount; ++bar)
    ui.SetProgress(static_cast<TProgressBar>(bar), 0);
}

void PlayRowFile(const TTrackList& list, TUserInterface& ui, int row) {
  const std::string file = list.FileOfRow(row);
  if (platform::FileExists(file)) ui.ShellOpen(file);
}

}  // namespace core
