#include "core/CopyRename.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unordered_map>
#include <utility>

#include "core/PortableName.h"
#include "platform/File.h"
#include "platform/ShellCopy.h"

namespace core {

namespace {

constexpr char kSeparator[] = " - ";
constexpr char kExtension[] = ".mp3";
constexpr char kUntitled[] = "UntitledFile_";
constexpr char kNoArtistFolder[] = "NoArtistNameFolder";

struct TQuestion {
  const char* caption;
  const char* text;
};

constexpr TQuestion kCopyQuestions[] = {
    {},
    {"Copy files as <Artist-Title.mp3>", "Start copy files as <Artist-Title.mp3>"},
    {"Copy files as <Artist Folder/Artist-Title.mp3>",
     "Start copy files as <Artist Folder/Artist-Title.mp3>"},
    {"Copy files as <Artist Folder/Title.mp3>", "Start copy files as <Artist Folder/Title.mp3>"},
    {"Copy files as <File#.mp3>", "Start copy files as <File#.mp3>"},
};

constexpr TQuestion kRenameQuestions[] = {
    {},
    {"Rename files as <Artist-Title.mp3>", "Start rename files as <Artist-Title.mp3>"},
    {"Rename files as <File#.mp3>", "Start rename files as <File#.mp3>"},
};

std::string Untitled(std::int32_t row) { return kUntitled + std::to_string(row) + kExtension; }

}  // namespace

std::string TCopyRename::ArtistTitleName(std::string_view artist, std::string_view title,
                                         std::int32_t row) {
  std::string a = PortableNamePart(artist);
  const std::string t = PortableNamePart(title);
  if (a.empty() && t.empty()) return Untitled(row);
  return PortableName(a.append(kSeparator).append(t), kExtension);
}

std::string TCopyRename::TitleName(std::string_view, std::string_view title, std::int32_t row) {
  std::string t = PortableNamePart(title);
  if (t.empty()) return Untitled(row);
  return PortableName(std::move(t), kExtension);
}

std::string TCopyRename::NumberName(std::int32_t row) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(row));
  return digits + std::string(kExtension);
}

std::string TCopyRename::ArtistFolder(std::string_view artist) {
  // "." and ".." lose their dots: a tag never chooses a folder outside the path folder.
  std::string name = PortableNamePart(artist);
  name = name.empty() ? kNoArtistFolder : PortableName(std::move(name), "");
  return platform::PathDelim + name + platform::PathDelim;
}

bool TCopyRename::Ask(TCopyMethod method) {
  const TQuestion& q = kCopyQuestions[method];
  return ui_.MessageBox(q.text, q.caption, TButtons::YesNo, TIcon::None) == TAnswer::Yes;
}

bool TCopyRename::Ask(TRenameMethod method) {
  const TQuestion& q = kRenameQuestions[method];
  return ui_.MessageBox(q.text, q.caption, TButtons::YesNo, TIcon::None) == TAnswer::Yes;
}

bool TCopyRename::Run(int copyIndex, int renameIndex, const std::string& path) {
  ui_.SetProgress(TProgressBar::CopyRename, 0);
  if (copyIndex < 1 && renameIndex < 1) return false;
  if (copyIndex >= cmArtistTitle && copyIndex <= cmFileNumber) {
    const auto method = static_cast<TCopyMethod>(copyIndex);
    if (!Ask(method)) return false;
    const std::vector<TPlanRow> plan = PlanCopy(list_, method, path);
    if (!ui_.ShowPlan(kCopyQuestions[method].caption, plan)) return false;
    Copy(plan);
    return true;
  }
  // Renaming runs only when copying is expressly disabled.
  if (copyIndex != cmCopyingDisabled) return false;
  if (renameIndex >= rmArtistTitle && renameIndex <= rmFileNumber) {
    const auto method = static_cast<TRenameMethod>(renameIndex);
    if (!Ask(method)) return false;
    const std::vector<TPlanRow> plan = PlanRename(list_, method);
    if (!ui_.ShowPlan(kRenameQuestions[method].caption, plan)) return false;
    Rename(plan);
    return true;
  }
  return false;
}

void TCopyRename::CopyFiles(TCopyMethod method, const std::string& path) {
  Copy(PlanCopy(list_, method, path));
}

void TCopyRename::RenameFiles(TRenameMethod method) { Rename(PlanRename(list_, method)); }

void TCopyRename::Copy(const std::vector<TPlanRow>& plan) {
  failures_.clear();
  if (plan.empty()) return;
  // The copies, their tags and names are flushed together at the end: one flush of the
  // destination's file system for the whole batch. The journal keeps what was made, for an undo.
  TBatchWriter batch;
  if (!batch.Begin("Copy")) {
    ui_.MessageBox("Copy: " + batch.Error() + ". No file was copied.", AppTitle, TButtons::OK,
                   TIcon::Error);
    return;
  }
  writer_.SetSync(platform::TSync::Later);
  const std::int32_t n = list_.FoundCount();
  // The row reached: asked before each row, a stop leaves the copies made whole and journaled.
  std::int32_t r = n + 1;
  for (const TPlanRow& p : plan) {
    if (ui_.StopRequested()) {
      r = p.row;
      break;
    }
    ui_.SetCount(p.row, n);
    if (p.state != TPlanState::Copy) continue;
    const std::string folder = p.to.substr(0, p.to.rfind(platform::PathDelim));
    if (!platform::DirectoryExists(folder)) {
      if (!platform::CreateDirectory(folder)) {
        failures_.push_back(
            {p.from, "cannot make the folder " + folder + ": " + platform::IoErrorMessage(errno)});
        continue;
      }
      batch.AddFolder(folder + platform::PathDelim);
    }
    if (!platform::CopyFileAs(p.from, p.to)) {
      failures_.push_back({p.from, "not copied to " + p.to + ": " + WhyNotWritten(errno)});
      continue;
    }
    writer_.Write(p.to, p.row);
    batch.AddCreated(p.to);
    ui_.SetProgress(TProgressBar::CopyRename, ProgressValue(p.row, n));
  }
  writer_.SetSync(platform::TSync::Now);
  batch.End();
  ReportOutcome("Copy", "copied", r, n, batch.Files());
  Report("Copy", plan, batch);
}

void TCopyRename::ReportOutcome(const char* command, const char* done, std::int32_t r,
                                std::int32_t n, std::size_t files) {
  ui_.SetOutcome({.command = command,
                  .stopped = r <= n,
                  .done = r - 1,
                  .total = n,
                  .counts = {{done, static_cast<std::int64_t>(files)}}});
}

void TCopyRename::Rename(const std::vector<TPlanRow>& plan) {
  failures_.clear();
  if (plan.empty()) return;
  TBatchWriter batch;
  if (!batch.Begin("Rename")) {
    ui_.MessageBox("Rename: " + batch.Error() + ". No file was renamed.", AppTitle, TButtons::OK,
                   TIcon::Error);
    return;
  }
  batch.StopWhen([this] { return ui_.StopRequested(); });
  const std::int32_t n = list_.FoundCount();
  // The row reached; asked before each row, a stop ends the batch with what it planned.
  std::int32_t r = n + 1;
  // Each row's tags, the ID3v1 tags of every file first, then the ID3v2 tags, then the names:
  // journaled as Update's passes are, so that an undo gives back tags and names. A file the
  // plan found missing is passed over.
  for (const bool v2 : {false, true}) {
    for (const TPlanRow& p : plan) {
      if (ui_.StopRequested()) {
        r = p.row;
        break;
      }
      ui_.SetCount(p.row, n);
      if (p.to.empty()) continue;
      platform::TFileEdit edit = batch.Recycled();
      if (v2 ? writer_.PlanID3v2(p.from, p.row, edit) : writer_.PlanID3v1(p.from, p.row, edit))
        batch.Add(std::move(edit));
    }
    batch.Flush();
    if (r <= n) break;
  }
  // The batch counts each file once by name: the files whose tags it wrote, then the new names.
  const std::size_t tagged = batch.Files();
  for (const TPlanRow& p : plan) {
    if (r <= n) break;  // stopped while the tags were written: no file is renamed
    if (ui_.StopRequested()) {
      r = p.row;
      break;
    }
    if (p.to.empty()) continue;
    platform::File file;
    if (!file.Open(p.from, platform::File::Mode::Read)) {
      if (p.state == TPlanState::Rename)
        failures_.push_back({p.from, "not renamed to " + p.to + ": " + WhyNotWritten(errno)});
      continue;
    }
    if (p.state == TPlanState::Rename) batch.AddRename(p.from, p.to, file.IdentityAtOpen());
    ui_.SetProgress(TProgressBar::CopyRename, ProgressValue(p.row, n));
    ui_.SetCount(p.row, n);
  }
  batch.End();
  // A stop while the queue was written leaves the rows after the files written not reached.
  ReportOutcome("Rename", "renamed", batch.Dropped() > 0 ? std::min(r, n) : r, n,
                batch.Files() - tagged);
  Report("Rename", plan, batch);
}

void TCopyRename::Report(const char* command, const std::vector<TPlanRow>& plan,
                         const TBatchWriter& batch) {
  const char* verb = command[0] == 'C' ? "copied" : "renamed";
  for (const TPlanRow& p : plan)
    if (p.Failed())
      failures_.push_back(
          {p.from, std::string("not ") + verb + " to " + p.to + ": " + StateText(p)});
  failures_.insert(failures_.end(), batch.Failures().begin(), batch.Failures().end());
  // Named in row order, whatever step found them.
  std::unordered_map<std::string_view, std::size_t> order;
  for (const TPlanRow& p : plan) order.emplace(p.from, order.size());
  std::stable_sort(failures_.begin(), failures_.end(),
                   [&order](const TFileFailure& a, const TFileFailure& b) {
                     const auto x = order.find(a.file), y = order.find(b.file);
                     return (x == order.end() ? order.size() : x->second) <
                            (y == order.end() ? order.size() : y->second);
                   });
  if (!showFailures_) return;
  const std::string text =
      FailureReport(command, failures_, std::string(" file was not ") + verb + ":",
                    std::string(" files were not ") + verb + ":");
  if (!text.empty()) ui_.MessageBox(text, AppTitle, TButtons::OK, TIcon::Error);
}

}  // namespace core
