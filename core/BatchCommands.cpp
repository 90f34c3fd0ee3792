#include "core/BatchCommands.h"

#include "core/RowWriter.h"
#include "core/Undo.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>
#include "platform/File.h"

namespace core {

namespace {

// "A", "A and B", "A, B and C".
std::string ListOfNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// The titles of the columns in `columns`, in column order: "the Artist and Title cells".
std::string CellsOf(TColumnSet columns) {
  std::vector<std::string> names;
  for (int c = colArtist; c < ColCount; ++c)
    if (columns[static_cast<std::size_t>(c)]) names.emplace_back(ColumnTitles[c]);
  return "the " + ListOfNames(names) + " cells";
}

// "1 file", "1 240 rows".
std::string Count(std::int64_t n, const char* unit) {
  return GroupedNumber(static_cast<std::uint64_t>(n)) + " " + unit + (n == 1 ? "" : "s");
}

}  // namespace

bool TBatchCommands::Ask(const std::string& caption, const std::string& text) {
  return ui_.MessageBox(text, caption, TButtons::YesNo, TIcon::None) == TAnswer::Yes;
}

void TBatchCommands::Update(TTagKinds tags) {
  UpdatePasses(tags);
  // A stopped Update leaves the rows it did not reach as they are, edits and all.
  if (!stopped_) scan_.Search();
}

void TBatchCommands::UpdatePasses(TTagKinds tags) { Passes(TWork::Save, tags); }

void TBatchCommands::Remove(TTagKinds tags) {
  if (!tags.ID3v1 && !tags.ID3v2) return;
  std::vector<std::string> kinds;
  if (tags.ID3v1) kinds.emplace_back("ID3v1");
  if (tags.ID3v2) kinds.emplace_back("ID3v2");
  if (!Ask("Remove ID3 TAG?", "Remove the " + ListOfNames(kinds) + " tags of " +
                                  Count(list_.FoundCount(), "file") + "?"))
    return;
  RemovePasses(tags);
  if (!stopped_) scan_.Search();
}

void TBatchCommands::RemovePasses(TTagKinds tags) { Passes(TWork::Strip, tags); }

void TBatchCommands::Passes(TWork work, TTagKinds tags) {
  if (!tags.ID3v1 && !tags.ID3v2) return;
  const char* const command = work == TWork::Save ? "Update" : "Remove";
  TBatchWriter writer(stateFolder_);
  failures_.clear();
  dropped_.clear();
  stopped_ = false;
  visited_ = 0;
  // A stop also cuts short the writing of a queue: the files not yet written are left as they are.
  writer.StopWhen([this] { return ui_.StopRequested(); });
  if (!writer.Begin(command)) {
    ui_.MessageBox(std::string(command) + ": " + writer.Error() + ". No file was written.",
                   AppTitle, TButtons::OK, TIcon::Error);
    return;
  }
  // Saving, both tags go in one pass. Stripping, the ID3v1 pass first: each pass ends with its
  // files written, so the next pass plans from what they now hold.
  bool going = true;
  if (work == TWork::Save) {
    going = Pass(work, tags, writer);
  } else {
    going = !tags.ID3v1 || Pass(work, {.ID3v1 = true}, writer);
    stopped_ = stopped_ || writer.Dropped() > 0;
    if (going && tags.ID3v2 && !stopped_) going = Pass(work, {.ID3v2 = true}, writer);
  }
  // A stopped batch ends as any: what it planned is written and journaled, so it can be undone.
  const bool ended = writer.End();
  failures_.insert(failures_.end(), writer.Failures().begin(), writer.Failures().end());
  stopped_ = stopped_ || writer.Dropped() > 0;
  ReportOutcome(command, writer);
  if (!going) {
    ui_.MessageBox(std::string(command) + " stopped: " + writer.Error() +
                       (writer.Started() ? ". The files not reached were not written."
                                         : ". No file was written."),
                   AppTitle, TButtons::OK, TIcon::Error);
  } else if (!ended) {
    ui_.MessageBox(std::string(command) + ": " + writer.Error() +
                       ". What it wrote is taken back at the next start.",
                   AppTitle, TButtons::OK, TIcon::Error);
  }
  ReportFailures(command);
  ReportDropped();
}

bool TBatchCommands::Pass(TWork work, TTagKinds tags, TBatchWriter& writer) {
  const TProgressBar bar = work == TWork::Save ? TProgressBar::Update : TProgressBar::Remove;
  const std::int32_t n = list_.FoundCount();
  // A file with ID3v2 tags at its start and one appended at its end loses the appended one in a
  // second round, planned once the first is written.
  std::vector<std::string> again;
  // Rows whose ID3v1 trailer is planned once their rewritten files are in place.
  std::vector<std::int32_t> later;
  std::int64_t visited = 0;
  reached_ = 0;
  total_ = n;
  // Plans `tag` for `file` (row `r`; `open` when the row's other plan has it open) and queues
  // it; false when the batch had to stop.
  auto planAndAdd = [&](TTag tag, const std::string& file, std::int32_t r, bool* keepsSize,
                        platform::File* open) {
    platform::TFileEdit edit = writer.Recycled();
    errno = 0;
    if (!Plan(work, tag, file, r, edit, open)) {
      failures_.push_back({file, WhyNotWritten(errno)});
      return true;
    }
    if (work == TWork::Strip && tag == TTag::ID3v2 && !edit.Empty()) again.push_back(file);
    const bool keeps = edit.Empty() || (edit.InPlace() && edit.SizeAfter() == edit.before.size);
    if (keepsSize) *keepsSize = keeps;
    // The trailer's edit follows in the same queue: the queue is not written between them.
    return writer.Add(std::move(edit), keepsSize && keeps && tags.ID3v1);
  };
  for (std::int32_t r = 1; r <= n; ++r) {
    // Asked before each row: the files before it are planned whole, and are written.
    if (ui_.StopRequested()) {
      stopped_ = true;
      break;
    }
    const std::string file = list_.FileOfRow(r);
    const bool exists = platform::FileExists(file);
    reached_ = r;
    if (exists) {
      ++visited;
      // The ID3v2 tag at the start first: when its edit leaves the file's size as it was, the
      // ID3v1 trailer at the end is planned on the same file and written in the same queue, one
      // journal flush for both; otherwise once the rewritten file is in place.
      // Both plans read the file through one open.
      bool keepsSize = true;
      platform::File open;
      const bool both = tags.ID3v1 && tags.ID3v2;
      if (both && !open.Open(file, platform::File::Mode::Read)) {
        failures_.push_back({file, WhyNotWritten(errno)});
      } else {
        platform::File* shared = both ? &open : nullptr;
        if (tags.ID3v2 &&
            !planAndAdd(TTag::ID3v2, file, r, tags.ID3v1 ? &keepsSize : nullptr, shared))
          return false;
        if (tags.ID3v1 && !keepsSize)
          later.push_back(r);
        else if (tags.ID3v1 && !planAndAdd(TTag::ID3v1, file, r, nullptr, shared))
          return false;
      }
    }
    // Update's bar counts the files it wrote to, Remove's every row.
    if (exists || work == TWork::Strip) ui_.SetProgress(bar, ProgressValue(r, n));
    ui_.SetCount(r, n);
  }
  visited_ = std::max(visited_, visited);
  if (!writer.Flush()) return false;
  // A stop that came as the queue was written leaves what is planned after it unwritten too.
  if (writer.Dropped() > 0) return true;
  for (const std::int32_t r : later) {
    const std::string file = list_.FileOfRow(r);
    if (platform::FileExists(file) && !planAndAdd(TTag::ID3v1, file, r, nullptr, nullptr))
      return false;
  }
  for (const std::string& file : again) {
    platform::TFileEdit edit = writer.Recycled();
    errno = 0;
    if (!TID3v2::PlanRemove(file, edit))
      failures_.push_back({file, WhyNotWritten(errno)});
    else if (!writer.Add(std::move(edit)))
      return false;
  }
  return writer.Flush();
}

bool TBatchCommands::Plan(TWork work, TTag tag, const std::string& file, int row,
                          platform::TFileEdit& edit, platform::File* open) {
  switch (work) {
    case TWork::Save:
      if (tag == TTag::ID3v1) {
        SetID3v1Fields(id3v1_, list_, row);
        id3v1_.CodePage = list_.CodePage();
        return open ? id3v1_.PlanSave(file, *open, edit) : id3v1_.PlanSave(file, edit);
      }
      SetID3v2Fields(id3v2_, list_, row);
      id3v2_.CodePage = list_.CodePage();
      if (!(open ? id3v2_.PlanSave(file, *open, edit) : id3v2_.PlanSave(file, edit))) return false;
      // A 2.2 tag is saved as a 2.3 tag: a frame 2.3 has no place for is named, never lost
      // silently.
      if (!edit.Empty() && id3v2_.DroppedFrames > 0)
        dropped_.push_back({file, std::to_string(id3v2_.DroppedFrames) +
                                      (id3v2_.DroppedFrames == 1 ? " frame" : " frames") +
                                      " of its version 2.2 tag without a 2.3 counterpart"});
      return true;
    case TWork::Strip:
      if (tag == TTag::ID3v1) return TID3v1::PlanRemove(file, edit);
      return TID3v2::PlanRemove(file, edit);
  }
  return false;
}

void TBatchCommands::ReportOutcome(const char* command, const TBatchWriter& writer) {
  std::vector<std::string> failed;
  for (const TFileFailure& f : failures_)
    if (std::find(failed.begin(), failed.end(), f.file) == failed.end()) failed.push_back(f.file);
  const auto written = static_cast<std::int64_t>(writer.Files());
  const auto failures = static_cast<std::int64_t>(failed.size());
  const auto dropped = static_cast<std::int64_t>(writer.Dropped());
  ui_.SetOutcome(
      {.command = command,
       .stopped = stopped_,
       .done = std::max<std::int64_t>(0, reached_ - dropped),
       .total = total_,
       .counts = {{"written", written},
                  {"unchanged", std::max<std::int64_t>(0, visited_ - written - failures - dropped)},
                  {"failed", failures}}});
}

void TBatchCommands::ReportDropped() {
  std::erase_if(dropped_, [this](const TFileFailure& d) {
    return std::any_of(failures_.begin(), failures_.end(),
                       [&d](const TFileFailure& f) { return f.file == d.file; });
  });
  if (dropped_.empty()) return;
  std::string text = "Update: " + std::to_string(dropped_.size()) +
                     (dropped_.size() == 1 ? " file was" : " files were") +
                     " written without frames the new tag version has no place for:";
  for (const TFileFailure& d : dropped_) text += "\n" + d.file + ": " + d.why;
  ui_.MessageBox(text, AppTitle, TButtons::OK, TIcon::None);
}

void TBatchCommands::ReportFailures(const char* command) {
  const std::string text = FailureReport(
      command, failures_,
      " file was not written; it is as it was:", " files were not written; they are as they were:");
  if (!text.empty()) ui_.MessageBox(text, AppTitle, TButtons::OK, TIcon::Error);
}

template <typename TextOf>
void TBatchCommands::FillColumns(const char* command, TProgressBar bar, TColumnSet columns,
                                 TextOf textOf) {
  const std::int32_t n = list_.FoundCount();
  std::int32_t r = 1;
  for (; r <= n; ++r) {
    if (ui_.StopRequested()) break;
    // The row's chosen cells are set in one step.
    TCellViews cells = list_.Row(r);
    for (int c = colArtist; c <= colFilename; ++c)
      if (columns[c]) cells[static_cast<std::size_t>(c)] = textOf(c, r);
    list_.SetRow(r, cells);
    ui_.SetProgress(bar, ProgressValue(r, n));
    ui_.SetCount(r, n);
  }
  ui_.GridChanged();
  ui_.SetOutcome({.command = command,
                  .unit = "rows",
                  .stopped = r <= n,
                  .done = r - 1,
                  .total = n,
                  .counts = {{"changed", r - 1}}});
}

void TBatchCommands::Clear(TColumnSet columns) {
  columns &= TagColumns;
  if (columns.none()) return;
  ui_.SetProgress(TProgressBar::Clear, 0);
  if (!Ask("Clear ID3 TAG Data?",
           "Clear " + CellsOf(columns) + " of " + Count(list_.FoundCount(), "row") + "?"))
    return;
  FillColumns("Clear", TProgressBar::Clear, columns, [](int, int) { return std::string_view(); });
}

void TBatchCommands::PasteToAll(TColumnSet columns, const std::string& text) {
  columns &= TagColumns;
  if (columns.none()) return;
  ui_.SetProgress(TProgressBar::PasteToAll, 0);
  FillColumns("Paste To All", TProgressBar::PasteToAll, columns,
              [&text](int, int) { return std::string_view(text); });
}

void TBatchCommands::Restore(TColumnSet columns) {
  columns &= TagColumns | PathColumns;
  if (columns.none()) return;
  ui_.SetProgress(TProgressBar::Restore, 0);
  if (!Ask("Restore ID3 TAG Data?", "Restore " + CellsOf(columns) + " of " +
                                        Count(list_.FoundCount(), "row") +
                                        " to what the last Search read from the files?"))
    return;
  FillColumns("Restore", TProgressBar::Restore, columns,
              [this](int c, int r) { return list_.RowBackup(c, r); });
}

}  // namespace core
