#include "core/Recode.h"

#include <algorithm>
#include <cerrno>

#include "tags/ID3v2Frame.h"
#include "tags/ID3v2Recode.h"
#include "tags/ID3v2Rewrite.h"

namespace core {

namespace {

constexpr char kCommand[] = "Recode";
constexpr char kCaption[] = "Convert Tags to Unicode";
// Why a tag is left as it is on purpose; any other reason a row is skipped is a file not read.
constexpr char kLayoutKept[] = "tag layout not converted";

// The recode of one file: false when its start cannot be read (errno tells why). Else `tag`
// holds the recoded tag and `frames` the ids of the frames recoded, or `why` a reason the tag is
// left alone; neither when the file holds no legacy text.
bool RecodeFile(const std::string& name, const platform::TCodePage& page,
                id3v2::PresentFile& present, std::string& tag, std::string& frames,
                std::string& why) {
  std::string_view held;
  if (!present.file.Open(name, platform::File::Mode::Read) || !id3v2::ReadPresentTag(present, held))
    return false;
  id3v2::TagHeader header;
  if (held.empty() || !header.Parse(held.data())) return true;
  if (!id3v2::RecodeTag(held, page, tag, frames)) why = kLayoutKept;
  return true;
}

}  // namespace

std::vector<TPlanRow> PlanRecode(const TTrackList& list) {
  std::vector<TPlanRow> plan;
  std::string tag, frames, why;
  for (std::int32_t r = 1; r <= list.FoundCount(); ++r) {
    const std::string file = list.FileOfRow(r);
    id3v2::PresentFile present;
    frames.clear();
    why.clear();
    TPlanRow row;
    row.row = r;
    row.from = file;
    if (!RecodeFile(file, list.CodePage(), present, tag, frames, why)) {
      row.why = WhyNotWritten(errno);
    } else if (!why.empty()) {
      row.why = why;
    } else if (!frames.empty()) {
      row.to = frames;
      row.state = TPlanState::Recode;
    } else {
      continue;
    }
    plan.push_back(std::move(row));
  }
  return plan;
}

bool TRecode::Run() {
  failures_.clear();
  const std::vector<TPlanRow> plan = PlanRecode(list_);
  if (plan.empty()) {
    ui_.SetOutcome({.command = kCommand, .counts = {{"written", 0}}});
    return false;
  }
  if (!ui_.ShowPlan(kCaption, plan)) return false;
  // A file the plan could not read is not written, and said so at the end.
  for (const TPlanRow& p : plan)
    if (p.state == TPlanState::Skip && p.why != kLayoutKept) failures_.push_back({p.from, p.why});
  TBatchWriter writer;
  writer.StopWhen([this] { return ui_.StopRequested(); });
  if (!writer.Begin(kCommand)) {
    ui_.MessageBox(std::string(kCommand) + ": " + writer.Error() + ". No file was written.",
                   AppTitle, TButtons::OK, TIcon::Error);
    return false;
  }
  bool stopped = false, going = true;
  std::int64_t reached = 0, planned = 0;
  std::string tag, frames, why;
  for (const TPlanRow& p : plan) {
    if (p.state != TPlanState::Recode) continue;
    if (ui_.StopRequested()) {
      stopped = true;
      break;
    }
    ++reached;
    // Planned again from what the file holds now: it may have changed since the plan was shown.
    id3v2::PresentFile present;
    platform::TFileEdit edit = writer.Recycled();
    frames.clear();
    why.clear();
    errno = 0;
    if (!RecodeFile(p.from, list_.CodePage(), present, tag, frames, why) ||
        (!frames.empty() && !id3v2::PlanRewrite(p.from, &tag, &present, edit))) {
      failures_.push_back({p.from, WhyNotWritten(errno)});
      continue;
    }
    if (frames.empty()) continue;
    ++planned;
    if (!writer.Add(std::move(edit))) {
      going = false;
      break;
    }
    ui_.SetCount(reached, static_cast<std::int64_t>(plan.size()));
  }
  const bool ended = writer.End();
  failures_.insert(failures_.end(), writer.Failures().begin(), writer.Failures().end());
  stopped = stopped || writer.Dropped() > 0;
  const auto written = static_cast<std::int64_t>(writer.Files());
  const auto failed = static_cast<std::int64_t>(failures_.size());
  ui_.SetOutcome({.command = kCommand,
                  .stopped = stopped,
                  .done = reached,
                  .total = static_cast<std::int64_t>(plan.size()),
                  .counts = {{"written", written},
                             {"unchanged", std::max<std::int64_t>(0, planned - written)},
                             {"failed", failed}}});
  if (!going || !ended)
    ui_.MessageBox(std::string(kCommand) + ": " + writer.Error() +
                       (going ? ". What it wrote is taken back at the next start."
                              : ". The files not reached were not written."),
                   AppTitle, TButtons::OK, TIcon::Error);
  const std::string text = FailureReport(
      kCommand, failures_,
      " file was not written; it is as it was:", " files were not written; they are as they were:");
  if (!text.empty()) ui_.MessageBox(text, AppTitle, TButtons::OK, TIcon::Error);
  return true;
}

}  // namespace core
