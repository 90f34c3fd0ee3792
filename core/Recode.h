#pragma once
// The repair of legacy text, Convert Tags to Unicode in the window and `recode` on the command
// line: every ID3v2 frame of the seven fields stored in encoding 0 with bytes above 0x7F is
// written anew in Unicode as the list's code page reads it (id3v2::RecodeTag): UTF-16 in a 2.2
// or 2.3 tag, UTF-8 in a 2.4 tag. Every other frame and the ID3v1 trailer stay as they are. The
// files are written as one batch (TBatchWriter, "Recode"), so an undo takes it back.
//
//   list.SetCodePage(*platform::TCodePage::Find("1251"));
//   core::TRecode(list, ui).Run();   // after a scan of the folder

#include <string>
#include <vector>

#include "core/BatchWriter.h"
#include "core/CopyPlan.h"
#include "core/TrackList.h"
#include "core/UserInterface.h"

namespace core {

// The plan of a recode: a row for each listed file with legacy frames (state Recode, `to` the
// ids of the frames, `from` the file), or whose tag cannot be recoded (Skip, `why` telling why:
// a tag with header flags or an appended tag is left as it is). Rows without legacy text are
// left out.
std::vector<TPlanRow> PlanRecode(const TTrackList& list);

class TRecode {
 public:
  TRecode(const TTrackList& list, TUserInterface& ui) : list_(list), ui_(ui) {}

  // Shows the plan (ShowPlan, "Convert Tags to Unicode") and on Run writes it as one batch,
  // asking StopRequested between files; reports the outcome ("Recode": written, unchanged,
  // failed) and the files it could not write, each left as it was. False when the plan was
  // cancelled or empty, or the batch could not begin.
  bool Run();
  // The files not written, with the reason.
  const std::vector<TFileFailure>& Failures() const { return failures_; }

 private:
  const TTrackList& list_;
  TUserInterface& ui_;
  std::vector<TFileFailure> failures_;
};

}  // namespace core
