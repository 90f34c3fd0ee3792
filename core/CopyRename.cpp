#include "core/CopyRename.h"

#include <cerrno>
#include <cstdio>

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
  // The copies, their tags and names are flushed together at the end, however it comes: one
  // flush of the destination's file system for the whole batch.
  writer_.SetSync(platform::TSync::Later);
  struct FlushAtEnd {
    const std::string& path;
    TRowWriter& writer;
    ~FlushAtEnd() {
      writer.SetSync(platform::TSync::Now);
      if (!path.empty()) platform::SyncFileSystem(path);
    }
  } flush{path, writer_};
  const std::int32_t n = list_.FoundCount();
  switch (method) {
    case cmArtistTitle:
    case cmFileNumber: {
      // An empty path would make the folder "/": copy nothing rather than into the root.
      if (path.empty()) return;
      const std::string folder = path + platform::PathDelim;
      for (std::int32_t r = 1; r <= n; ++r) {
        const std::string name =
            method == cmFileNumber
                ? NumberName(r)
                : ArtistTitleName(list_.Cell(colArtist, r), list_.Cell(colTitle, r), r);
        CopyRow(r, n, folder, name, list_.Cell(colPath, r) == folder);
      }
      break;
    }
    case cmArtistFolderArtistTitle:
    case cmArtistFolderTitle:
      for (std::int32_t r = 1; r <= n; ++r) {
        const std::string_view artist = list_.Cell(colArtist, r);
        const std::string_view title = list_.Cell(colTitle, r);
        const std::string folder = path + ArtistFolder(artist);
        if (platform::FileExists(list_.FileOfRow(r)) && platform::DirectoryExists(path) &&
            !platform::DirectoryExists(folder) && !platform::CreateDirectory(folder))
          throw EInOutError(errno);
        if (!platform::DirectoryExists(path)) continue;
        const std::string name = method == cmArtistFolderTitle ? TitleName(artist, title, r)
                                                               : ArtistTitleName(artist, title, r);
        CopyRow(r, n, folder, name, false);
      }
      break;
    default:
      break;
  }
}

void TCopyRename::CopyRow(std::int32_t r, std::int32_t n, const std::string& folder,
                          const std::string& name, bool samePath) {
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
    platform::MoveFileNoReplace(copy, folder + name);
  }
  ui_.SetProgress(TProgressBar::CopyRename, ProgressValue(r, n));
}

void TCopyRename::RenameFiles(TRenameMethod method) {
  if (method != rmArtistTitle && method != rmFileNumber) return;
  const std::int32_t n = list_.FoundCount();
  for (std::int32_t r = 1; r <= n; ++r) {
    const std::string source = list_.FileOfRow(r);
    if (!platform::FileExists(source)) continue;
    writer_.Write(source, r);
    const std::string name = method == rmFileNumber ? NumberName(r)
                                                    : ArtistTitleName(list_.Cell(colArtist, r),
                                                                      list_.Cell(colTitle, r), r);
    platform::MoveFileNoReplace(source, std::string(list_.Cell(colPath, r)) + name);
    ui_.SetProgress(TProgressBar::CopyRename, ProgressValue(r, n));
  }
}

}  // namespace core
