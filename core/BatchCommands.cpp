#include "core/BatchCommands.h"

#include "core/RowWriter.h"
#include "platform/File.h"

namespace core {

bool TBatchCommands::Ask(const std::string& caption, const std::string& text) {
  return ui_.MessageBox(text, caption, TButtons::YesNo, TIcon::None) == TAnswer::Yes;
}

void TBatchCommands::Update(TTagKinds tags) {
  UpdatePasses(tags);
  scan_.Search();
}

void TBatchCommands::UpdatePasses(TTagKinds tags) {
  if (tags.ID3v1) {
    const std::int32_t n = list_.FoundCount();
    for (std::int32_t r = 1; r <= n; ++r) {
      const std::string file = list_.FileOfRow(r);
      if (!platform::FileExists(file)) continue;
      SetID3v1Fields(id3v1_, list_, r);
      ui_.SetProgress(TProgressBar::Update, ProgressValue(r, n));
      id3v1_.SaveTag(file);
    }
  }
  if (tags.ID3v2) {
    const std::int32_t n = list_.FoundCount();
    for (std::int32_t r = 1; r <= n; ++r) {
      const std::string file = list_.FileOfRow(r);
      if (!platform::FileExists(file)) continue;
      SetID3v2Fields(id3v2_, list_, r);
      ui_.SetProgress(TProgressBar::Update, ProgressValue(r, n));
      id3v2_.SaveTag(file);
    }
  }
}

void TBatchCommands::Remove(TTagKinds tags) {
  if (!tags.ID3v1 && !tags.ID3v2) return;
  if (!Ask("Remove ID3 TAG?", "Are you sure to remove ID3 TAG from mp3 files?")) return;
  RemovePasses(tags);
  scan_.Search();
}

void TBatchCommands::RemovePasses(TTagKinds tags) {
  if (tags.ID3v1) {
    const std::int32_t n = list_.FoundCount();
    for (std::int32_t r = 1; r <= n; ++r) {
      const std::string file = list_.FileOfRow(r);
      if (platform::FileExists(file)) id3v1_.RemoveTag(file);
      ui_.SetProgress(TProgressBar::Remove, ProgressValue(r, n));
    }
  }
  if (tags.ID3v2) {
    const std::int32_t n = list_.FoundCount();
    for (std::int32_t r = 1; r <= n; ++r) {
      const std::string file = list_.FileOfRow(r);
      if (platform::FileExists(file)) id3v2_.RemoveTag(file);
      ui_.SetProgress(TProgressBar::Remove, ProgressValue(r, n));
    }
  }
}

void TBatchCommands::Clear(TColumnSet columns) {
  columns &= TagColumns;
  if (columns.none()) return;
  ui_.SetProgress(TProgressBar::Clear, 0);
  if (!Ask("Clear ID3 TAG Data?", "Are you sure to clear ID3 TAG Data?")) return;
  const std::int32_t n = list_.FoundCount();
  for (std::int32_t r = 1; r <= n; ++r) {
    for (int c = colArtist; c <= colComment; ++c)
      if (columns[c]) list_.SetCell(c, r, std::string());
    ui_.SetProgress(TProgressBar::Clear, ProgressValue(r, n));
  }
  ui_.GridChanged();
}

void TBatchCommands::PasteToAll(TColumnSet columns, const std::string& text) {
  columns &= TagColumns;
  if (columns.none()) return;
  ui_.SetProgress(TProgressBar::PasteToAll, 0);
  const std::int32_t n = list_.FoundCount();
  for (std::int32_t r = 1; r <= n; ++r) {
    for (int c = colArtist; c <= colComment; ++c)
      if (columns[c]) list_.SetCell(c, r, text);
    ui_.SetProgress(TProgressBar::PasteToAll, ProgressValue(r, n));
  }
  ui_.GridChanged();
}

void TBatchCommands::Restore(TColumnSet columns) {
  columns &= TagColumns | PathColumns;
  if (columns.none()) return;
  ui_.SetProgress(TProgressBar::Restore, 0);
  if (!Ask("Restore ID3 TAG Data?", "Are you sure to restore ID3 TAG Data?")) return;
  const std::int32_t n = list_.FoundCount();
  for (std::int32_t r = 1; r <= n; ++r) {
    // Rows above the grid have no cells: SetCell drops what is written to them.
    if (r < RowCount)
      for (int c = colArtist; c <= colFilename; ++c)
        if (columns[c]) list_.SetCell(c, r, list_.RowBackup(c, r));
    ui_.SetProgress(TProgressBar::Restore, ProgressValue(r, n));
  }
  ui_.GridChanged();
}

}  // namespace core
