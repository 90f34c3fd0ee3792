#include "core/CopyRename.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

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

}  // namespace

EInOutError::EInOutError(int errorCode)
    : std::runtime_error(platform::IoErrorMessage(errorCode)), ErrorCode(errorCode) {}

std::string TCopyRename::SanitizeFileName(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    switch (c) {
      case '"':
      case '*':
      case '/':
      case ':':
      case ';':
      case '<':
      case '>':
      case '\\':
      case '|':
        c = '_';
        break;
      default:
        break;
    }
  }
  return result;
}

std::string TCopyRename::ArtistTitleName(std::string_view artist, std::string_view title,
                                         std::int32_t row) {
  if (artist.empty() && title.empty()) return kUntitled + std::to_string(row) + kExtension;
  return SanitizeFileName(artist) + kSeparator + SanitizeFileName(title) + kExtension;
}

std::string TCopyRename::TitleName(std::string_view artist, std::string_view title,
                                   std::int32_t row) {
  if (artist.empty() && title.empty()) return kUntitled + std::to_string(row) + kExtension;
  return SanitizeFileName(title) + kExtension;
}

std::string TCopyRename::NumberName(std::int32_t row) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(row));
  return digits + std::string(kExtension);
}

std::string TCopyRename::ArtistFolder(std::string_view artist) {
  std::string name = SanitizeFileName(artist);
  // "." and ".." would name the path folder itself or its parent: a tag must not choose where
  // outside the path folder files go.
  if (name.empty() || name == "." || name == "..") name = kNoArtistFolder;
  return platform::PathDelim + name + platform::PathDelim;
}

bool TCopyRename::ShellCopyFile(const std::string& source, const std::string& folder) {
  return platform::ShellCopy(source, folder, platform::TSync::Later);
}

bool TCopyRename::Ask(TCopyMethod method) {
  const TQuestion& q = kCopyQuestions[method];
  return ui_.MessageBox(q.text, q.caption, TButtons::YesNo, TIcon::None) == TAnswer::Yes;
}

bool TCopyRename::Ask(TRenameMethod method) {
  const TQuestion& q = kRenameQuestions[method];
  return ui_.MessageBox(q.text, q.caption, TButtons::YesNo, TIcon::None) == TAnswer::Yes;
}

void TCopyRename::Run(int copyIndex, int renameIndex, const std::string& path) {
  ui_.SetProgress(TProgressBar::CopyRename, 0);
  if (copyIndex < 1 && renameIndex < 1) return;
  if (copyIndex >= cmArtistTitle && copyIndex <= cmFileNumber) {
    const auto method = static_cast<TCopyMethod>(copyIndex);
    if (Ask(method)) CopyFiles(method, path);
  }
  // Renaming runs only when copying is expressly disabled.
  if (copyIndex != cmCopyingDisabled) return;
  if (renameIndex >= rmArtistTitle && renameIndex <= rmFileNumber) {
    const auto method = static_cast<TRenameMethod>(renameIndex);
    if (Ask(method)) RenameFiles(method);
  }
}

void TCopyRename::CopyFiles(TCopyMethod method, const std::string& path) {
  // An empty path would make the folder "/": copy nothing rather than into the root.
  if (path.empty()) return;
  // The copies, their tags and names are flushed together at the end: one flush of the
  // destination's file system for the whole batch. The journal keeps what was made, for an undo.
  TBatchWriter batch;
  if (!batch.Begin("Copy")) {
    ui_.MessageBox("Copy: " + batch.Error() + ". No file was copied.", AppTitle, TButtons::OK,
                   TIcon::Error);
    return;
  }
  writer_.SetSync(platform::TSync::Later);
  struct EndAtLast {
    TBatchWriter& batch;
    TRowWriter& writer;
    ~EndAtLast() {
      writer.SetSync(platform::TSync::Now);
      batch.End();
    }
  } end{batch, writer_};
  const std::int32_t n = list_.FoundCount();
  // The row reached: asked before each row, a stop leaves the copies made whole and journaled.
  std::int32_t r = 1;
  switch (method) {
    case cmArtistTitle:
    case cmFileNumber: {
      const std::string folder = path + platform::PathDelim;
      for (; r <= n && !ui_.StopRequested(); ++r) {
        const std::string name =
            method == cmFileNumber
                ? NumberName(r)
                : ArtistTitleName(list_.Cell(colArtist, r), list_.Cell(colTitle, r), r);
        CopyRow(r, n, folder, name, list_.Cell(colPath, r) == folder, batch);
      }
      break;
    }
    case cmArtistFolderArtistTitle:
    case cmArtistFolderTitle:
      for (; r <= n && !ui_.StopRequested(); ++r) {
        const std::string_view artist = list_.Cell(colArtist, r);
        const std::string_view title = list_.Cell(colTitle, r);
        const std::string folder = path + ArtistFolder(artist);
        if (platform::FileExists(list_.FileOfRow(r)) && platform::DirectoryExists(path) &&
            !platform::DirectoryExists(folder)) {
          if (!platform::CreateDirectory(folder)) throw EInOutError(errno);
          batch.AddFolder(folder);
        }
        if (!platform::DirectoryExists(path)) continue;
        const std::string name = method == cmArtistFolderTitle ? TitleName(artist, title, r)
                                                               : ArtistTitleName(artist, title, r);
        CopyRow(r, n, folder, name, false, batch);
      }
      break;
    default:
      break;
  }
  ReportOutcome("Copy", "copied", r, n, batch.Files());
}

void TCopyRename::ReportOutcome(const char* command, const char* done, std::int32_t r,
                                std::int32_t n, std::size_t files) {
  ui_.SetOutcome({.command = command,
                  .stopped = r <= n,
                  .done = r - 1,
                  .total = n,
                  .counts = {{done, static_cast<std::int64_t>(files)}}});
}

void TCopyRename::CopyRow(std::int32_t r, std::int32_t n, const std::string& folder,
                          const std::string& name, bool samePath, TBatchWriter& batch) {
  const std::string source = list_.FileOfRow(r);
  // The name the copy gets: the source's own. It is the Filename cell unless that cell was
  // edited to hold a folder part.
  const std::string copy = folder + platform::ExtractFileName(source);
  if (!platform::FileExists(source) || !platform::DirectoryExists(folder) ||
      platform::FileExists(copy) || samePath)
    return;
  ShellCopyFile(source, folder);
  // A failed copy leaves nothing to tag or rename.
  if (platform::FileExists(copy)) {
    writer_.Write(copy, r);
    const std::string named = folder + name;
    batch.AddCreated(platform::MoveFileNoReplace(copy, named) ? named : copy);
  }
  ui_.SetProgress(TProgressBar::CopyRename, ProgressValue(r, n));
  ui_.SetCount(r, n);
}

void TCopyRename::RenameFiles(TRenameMethod method) {
  if (method != rmArtistTitle && method != rmFileNumber) return;
  TBatchWriter batch;
  if (!batch.Begin("Rename")) {
    ui_.MessageBox("Rename: " + batch.Error() + ". No file was renamed.", AppTitle, TButtons::OK,
                   TIcon::Error);
    return;
  }
  batch.StopWhen([this] { return ui_.StopRequested(); });
  const std::int32_t n = list_.FoundCount();
  // The row reached; asked before each row, a stop ends the batch with what it planned.
  std::int32_t r = 1;
  // Each row's tags, the ID3v1 tags of every file first, then the ID3v2 tags, then the names:
  // journaled as Update's passes are, so that an undo gives back tags and names.
  for (const bool v2 : {false, true}) {
    for (r = 1; r <= n && !ui_.StopRequested(); ++r) {
      const std::string source = list_.FileOfRow(r);
      ui_.SetCount(r, n);
      if (!platform::FileExists(source)) continue;
      platform::TFileEdit edit = batch.Recycled();
      if (v2 ? writer_.PlanID3v2(source, r, edit) : writer_.PlanID3v1(source, r, edit))
        batch.Add(std::move(edit));
    }
    batch.Flush();
    if (r <= n) break;
  }
  // The batch counts each file once by name: the files whose tags it wrote, then the new names.
  const std::size_t tagged = batch.Files();
  for (r = r > n ? 1 : r; r <= n && !ui_.StopRequested(); ++r) {
    const std::string source = list_.FileOfRow(r);
    platform::File file;
    if (!platform::FileExists(source) || !file.Open(source, platform::File::Mode::Read)) continue;
    const std::string name = method == rmFileNumber ? NumberName(r)
                                                    : ArtistTitleName(list_.Cell(colArtist, r),
                                                                      list_.Cell(colTitle, r), r);
    const std::string target = std::string(list_.Cell(colPath, r)) + name;
    if (target != source) batch.AddRename(source, target, file.IdentityAtOpen());
    ui_.SetProgress(TProgressBar::CopyRename, ProgressValue(r, n));
    ui_.SetCount(r, n);
  }
  batch.End();
  // A stop while the queue was written leaves the rows after the files written not reached.
  ReportOutcome("Rename", "renamed", batch.Dropped() > 0 ? std::min(r, n) : r, n,
                batch.Files() - tagged);
}

}  // namespace core
