#pragma once
// The commands that work over every listed row, rows 1 to FoundCount in ascending order:
//
//   Update      writes each row's Artist to Comment cells into the chosen tags of its file, then
//               scans again, so the grid shows what the files now hold;
//   Remove      strips the chosen tags from every listed file, after a question, then scans again;
//   Clear       empties the chosen tag columns, after a question (grid only);
//   PasteToAll  puts one text into the chosen tag columns (grid only);
//   Restore     puts back the chosen columns as the last scan loaded them, after a question.
//
// The choices come in as plain arguments, so a window's check boxes and a command line can drive
// the same code; questions and progress go through the user interface. Each command moves its own
// progress bar (TProgressBar) and reports its count and, at its end, what it did (SetCount,
// SetOutcome). A stop the user asks for (StopRequested) is taken before the next row and
// between the files a batch writes: the files not written by then are left as they were, the
// batch ends as any (so what it wrote can be undone), and Update and Remove leave out their
// closing Search.
// The commands save and strip tags through tag objects of their own.
//
//   core::TBatchCommands commands(list, ui, scan);
//   commands.Update({.ID3v1 = true, .ID3v2 = true});

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BatchWriter.h"
#include "core/Scan.h"
#include "core/TrackList.h"
#include "core/UserInterface.h"
#include "tags/ID3v1.h"
#include "tags/ID3v2.h"

namespace core {

// The tags Update and Remove work on.
struct TTagKinds {
  bool ID3v1 = false;
  bool ID3v2 = false;
};

// A set of grid columns, bit c for column c.
using TColumnSet = std::bitset<ColCount>;
// Artist to Comment: the columns Clear and Paste To All may change.
inline const TColumnSet TagColumns{0b000'1111'1110};
// ID3, Path and Filename: restored together.
inline const TColumnSet PathColumns{0b111'0000'0000};

class TBatchCommands {
 public:
  // `scan` is the one Update and Remove end with.
  TBatchCommands(TTrackList& list, TUserInterface& ui, TScan& scan)
      : list_(list), ui_(ui), scan_(scan) {}

  // Update. For each chosen tag, one pass over the rows whose file exists: sets the tag object's
  // fields from the row, saves the tag, moves its bar; files not written are reported at the
  // end. Then runs Search in every case, also when no tag is chosen.
  void Update(TTagKinds tags);
  // Update's passes alone, without the closing Search: for rows that did not come from a scan.
  void UpdatePasses(TTagKinds tags);

  // Remove. Nothing at all when no tag is chosen. Asks first; on Yes, one pass per chosen tag
  // strips it from every row's file that exists, moving its bar for every row (a file or not),
  // then runs Search.
  void Remove(TTagKinds tags);
  // Remove's passes alone: no question and no closing Search.
  void RemovePasses(TTagKinds tags);

  // Clear. Nothing when `columns` holds no tag column; else sets its bar to 0, asks, and on Yes
  // empties those columns in every row.
  void Clear(TColumnSet columns);

  // Paste To All. Nothing when `columns` holds no tag column; else sets its bar to 0 and puts
  // `text` (UTF-8, unchanged) into those columns of every row. No question.
  void PasteToAll(TColumnSet columns, const std::string& text);

  // Restore. Nothing when `columns` holds none of columns 1 to 10; else sets its bar to 0, asks,
  // and on Yes sets those cells of every row from the row's scan-time copy.
  void Restore(TColumnSet columns);

 private:
  // What a pass does to each row's file: save the row into a tag, or strip the tag.
  enum class TWork : std::uint8_t { Save, Strip };
  enum class TTag : std::uint8_t { ID3v1, ID3v2 };

  // Saving, one pass for the chosen tags; stripping, one pass per chosen tag, the ID3v1 pass
  // first; as one batch (core::TBatchWriter): a batch whose journal cannot be written writes
  // nothing and says so; files not written are reported at the end, each with its reason.
  void Passes(TWork work, TTagKinds tags);
  // One pass over rows 1 to FoundCount planning `work` with `tags` (stripping: one of them) for
  // each row's file that exists, its files written at the end of the pass. Saving moves the
  // Update bar after each such file; stripping moves the Remove bar after every row. False when
  // the batch had to stop.
  bool Pass(TWork work, TTagKinds tags, TBatchWriter& writer);
  // Plans `work` with `tag` for `file`, the file of row `row`, read through `open` when given
  // (saving: the file open for reading). False (errno telling why) when the file cannot be read.
  bool Plan(TWork work, TTag tag, const std::string& file, int row, platform::TFileEdit& edit,
            platform::File* open = nullptr);
  // One message listing failures_, if any.
  void ReportFailures(const char* command);
  // The batch's outcome: files written, unchanged and failed, and where it stopped.
  void ReportOutcome(const char* command, const TBatchWriter& writer);
  // One message listing dropped_, if any.
  void ReportDropped();
  // Sets the cells of `columns` in every listed row to textOf(col, row) (a view that holds until
  // the row is set), moving `bar` after each row, then tells the user interface that the grid
  // changed and what `command` did.
  template <typename TextOf>
  void FillColumns(const char* command, TProgressBar bar, TColumnSet columns, TextOf textOf);
  // A Yes/No question; true only for Yes.
  bool Ask(const std::string& caption, const std::string& text);

  TTrackList& list_;
  TUserInterface& ui_;
  TScan& scan_;
  TID3v1 id3v1_;
  TID3v2 id3v2_;
  std::string stateFolder_ = StateFolder();
  std::vector<TFileFailure> failures_;
  // Files an Update wrote whose 2.2 tag had frames 2.3 has no counterpart for, and how many.
  std::vector<TFileFailure> dropped_;
  // The last batch: whether it was stopped, the most files a pass of it found, and the row the
  // last pass reached of how many.
  bool stopped_ = false;
  std::int64_t visited_ = 0;
  std::int64_t reached_ = 0, total_ = 0;
};

}  // namespace core
