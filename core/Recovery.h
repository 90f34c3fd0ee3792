#pragma once
// Taking a batch back, from its journal (JournalFormat.h): at start, every batch a crash cut
// short (RecoverJournals); on request, the last batch that ended (Undo.h), through the pieces
// here that both use.

#include <string>
#include <vector>

#include "core/JournalFormat.h"
#include "platform/FileEdit.h"

namespace core {

// Where a file stands against what its batch did to it.
enum class TBackState {
  Done,       // as the batch left it: it can be taken back
  Torn,       // an edit in place written part way (only a crash leaves this)
  Untouched,  // the batch had not changed it (not yet, or its change failed): nothing to do
  Changed,    // neither: changed since, moved or gone; left as it is
};

// For an Edit item: where its file stands and, when Done or Torn, the edit that puts the old
// bytes back on the file as it is now (in place over the region, torn or whole, the tail's old
// size with it; a rewrite rewritten).
TBackState PlanTakeBack(const TJournalItem& item, platform::TFileEdit& back);
// For a Rename item: Done when the new name holds the file and the old name is free, Untouched
// when the old name still holds it.
TBackState RenameState(const TJournalItem& item);
// For a Created item: Done when the file is as the batch made it, Untouched when it is gone.
TBackState CreatedState(const TJournalItem& item);

// What recovery did with one file a journal named.
struct TRecovered {
  std::string file;
  enum class TState {
    Restored,   // its old bytes (or name) are back, or the file the batch made is gone
    Untouched,  // the batch had not written it yet: nothing to do
    Changed,    // not as the batch left it (changed since, moved, gone): left as it is
    Failed,     // it could not be put back
  } state;
  std::string why;  // for Failed: the system's reason
};

// Takes back every batch whose journal in `folder` was left unfinished (a crash, a kill) and is
// not held by a running process: each file it names since its last commit that is still as the
// batch left it (or an edit's region torn half way) gets its old bytes back, a rename is undone,
// a file or folder it made is removed; a rewrite's temporary file left behind is removed. A
// journal whose every file is done with is removed; one with a file that could not be restored
// is kept, renamed to end in ".failed", for inspection. A journal that ended but was not yet
// renamed as ended is finished instead: kept as ended, or for an undo, its batch marked undone.
std::vector<TRecovered> RecoverJournals(const std::string& folder);

// The lines that tell a user what RecoverJournals did; none when nothing was to be done.
std::vector<std::string> RecoveryReport(const std::vector<TRecovered>& recovered);

// Reads a whole journal file; false when it cannot be read.
bool ReadJournal(const std::string& name, std::string& bytes);

}  // namespace core
