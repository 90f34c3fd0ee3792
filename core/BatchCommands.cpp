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

void TBatchCommands::UpdatePasses(TTagKinds tags) { Passes(TWork::Save, tags); }

void TBatchCommands::Remove(TTagKinds tags) {
  if (!tags.ID3v1 && !tags.ID3v2) return;
  if (!Ask("Remove ID3 TAG?", "Are you sure to remove ID3 TAG from mp3 files?")) return;
  RemovePasses(tags);
  scan_.Search();
}

void TBatchCommands::RemovePasses(TTagKinds tags) { Passes(TWork::Strip, tags); }

void TBatchCommands::Passes(TWork work, TTagKinds tags) {
  if (tags.ID3v1) Pass(work, TTag::ID3v1);
  if (tags.ID3v2) Pass(work, TTag::ID3v2);
}

void TBatchCommands::Pass(TWork work, TTag tag) {
  const TProgressBar bar = work == TWork::Save ? TProgressBar::Update : TProgressBar::Remove;
  const std::int32_t n = list_.FoundCount();
  for (std::int32_t r = 1; r <= n; ++r) {
    const std::string file = list_.FileOfRow(r);
    const bool exists = platform::FileExists(file);
    if (exists) Apply(work, tag, file, r);
    // Update's bar counts the files it wrote to, Remove's every row.
    if (exists || work == TWork::Strip) ui_.SetProgress(bar, ProgressValue(r, n));
  }
}

void TBatchCommands::Apply(TWork work, TTag tag, const std::string& file, int row) {
  switch (work) {
    case TWork::Save:
      if (tag == TTag::ID3v1) {
        SetID3v1Fields(id3v1_, list_, row);
        id3v1_.SaveTag(file);
      } else {
        SetID3v2Fields(id3v2_, list_, row);
        id3v2_.SaveTag(file);
      }
      break;
    case TWork::Strip:
      if (tag == TTag::ID3v1)
        id3v1_.RemoveTag(file);
      else
        id3v2_.RemoveTag(file);
      break;
  }
}

template <typename TextOf>
void TBatchCommands::FillColumns(TProgressBar bar, TColumnSet columns, TextOf textOf) {
  const std::int32_t n = list_.FoundCount();
  for (std::int32_t r = 1; r <= n; ++r) {
    // Rows past the grid have no cells: SetCell drops what is written to them.
    for (int c = colArtist; c <= colFilename; ++c)
      if (columns[c]) list_.SetCell(c, r, textOf(c, r));
    ui_.SetProgress(bar, ProgressValue(r, n));
  }
  ui_.GridChanged();
}

void TBatchCommands::Clear(TColumnSet columns) {
  columns &= TagColumns;
  if (columns.none()) return;
  ui_.SetProgress(TProgressBar::Clear, 0);
  if (!Ask("Clear ID3 TAG Data?", "Are you sure to clear ID3 TAG Data?")) return;
  FillColumns(TProgressBar::Clear, columns, [](int, int) { return std::string(); });
}

void TBatchCommands::PasteToAll(TColumnSet columns, const std::string& text) {
  columns &= TagColumns;
  if (columns.none()) return;
  ui_.SetProgress(TProgressBar::PasteToAll, 0);
  FillColumns(TProgressBar::PasteToAll, columns, [&text](int, int) { return text; });
}

void TBatchCommands::Restore(TColumnSet columns) {
  columns &= TagColumns | PathColumns;
  if (columns.none()) return;
  ui_.SetProgress(TProgressBar::Restore, 0);
  if (!Ask("Restore ID3 TAG Data?", "Are you sure to restore ID3 TAG Data?")) return;
  // A copy of the backup's text: the write may change what the slot holds.
  FillColumns(TProgressBar::Restore, columns,
              [this](int c, int r) { return std::string(list_.RowBackup(c, r)); });
}

}  // namespace core
