/*
 * Plans a copy or rename of the list's found rows without touching the disk beyond stat and lstat.
 * Each row gets a source, a target built from its cells by TCopyRename's naming, and a state:
 * done, skipped or clashing. Both planners pass every row through one TPlanner, whose map of
 * claimed names lets the lower row win a clash.
 */
#include "core/CopyPlan.h"

#include <sys/stat.h>

#include <unordered_map>

#include "core/CopyRename.h"
#include "core/PortableName.h"
#include "platform/File.h"

namespace core {

namespace {

// Whether `a` and `b` name the same existing file or folder.
bool SameEntry(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  // Device and inode together identify an entry, so two spellings of one path or hard links
  // compare equal. A missing entry makes the result false.
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool Taken(const std::string& name) {
  struct stat st {};
  // lstat, so a dangling symbolic link still counts as taken.
  return ::lstat(name.c_str(), &st) == 0;
}

// The folder part of `file`, its "/" kept.
std::string FolderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Gives each row its state once `from` and `to` are set: a skip for a file that has its name
// already, a clash with a file on the disk, or with a lower row of the same folded name.
class TPlanner {
 public:
  void Settle(TPlanRow& p, TPlanState doing) {
    // A target that is the source, or another path to the same entry, is a skip rather than a
    // clash. This test must come before the plain Taken test below.
    if (p.to == p.from || (Taken(p.to) && SameEntry(p.to, p.from))) {
      p.state = TPlanState::Skip;
      p.why = "it has this name already";
      return;
    }
    if (Taken(p.to)) {
      p.state = TPlanState::ClashFile;
      return;
    }
    // Names equal once folded collide, and the first row to claim one keeps it. For example, rows
    // 3 and 7 aiming at one name leave row 7 as ClashRow with other 3.
    const auto [at, fresh] = claimed_.try_emplace(FoldedName(p.to), p.row);
    if (!fresh) {
      p.state = TPlanState::ClashRow;
      p.other = at->second;
      return;
    }
    p.state = doing;
  }

 private:
  std::unordered_map<std::string, std::int32_t> claimed_;
};

TPlanRow Skipped(std::int32_t r, std::string from, std::string why) {
  TPlanRow p;
  p.row = r;
  p.from = std::move(from);
  p.why = std::move(why);
  return p;
}

}  // namespace

std::string StateText(const TPlanRow& row) {
  switch (row.state) {
    case TPlanState::Copy:
      return "will copy";
    case TPlanState::Rename:
      return "will rename";
    case TPlanState::Skip:
      return "skip: " + row.why;
    case TPlanState::ClashRow:
      return "clash with row " + std::to_string(row.other);
    case TPlanState::ClashFile:
      return "clash with an existing file";
    case TPlanState::Recode:
      return "will convert";
  }
  return {};
}

std::vector<TPlanRow> PlanCopy(const TTrackList& list, TCopyMethod method,
                               const std::string& path) {
  std::vector<TPlanRow> plan;
  // An empty path would make the folder "/": copy nothing rather than into the root.
  if (path.empty() || method < cmArtistTitle || method > cmFileNumber) return plan;
  const bool byArtist = method == cmArtistFolderArtistTitle || method == cmArtistFolderTitle;
  // Checked once for the whole list: without the destination, every existing file is skipped with
  // that reason.
  const bool pathThere = platform::DirectoryExists(path);
  const std::int32_t n = list.FoundCount();
  plan.reserve(static_cast<std::size_t>(n));
  TPlanner planner;
  // Rows run from 1, as row 0 holds the titles; each plan row keeps its number for clash texts.
  for (std::int32_t r = 1; r <= n; ++r) {
    std::string source = list.FileOfRow(r);
    const std::string_view artist = list.Cell(colArtist, r);
    const std::string_view title = list.Cell(colTitle, r);
    if (!platform::FileExists(source)) {
      plan.push_back(Skipped(r, std::move(source), "file not found"));
      continue;
    }
    if (!pathThere) {
      plan.push_back(Skipped(r, std::move(source), "destination folder not found"));
      continue;
    }
    const std::string folder =
        byArtist ? path + TCopyRename::ArtistFolder(artist) : path + platform::PathDelim;
    // Only the flat methods copy straight into `path`, so a source already lying there is skipped.
    if (!byArtist && SameEntry(FolderOf(source), folder)) {
      plan.push_back(Skipped(r, std::move(source), "it lies in the destination folder"));
      continue;
    }
    TPlanRow p;
    p.row = r;
    p.from = std::move(source);
    switch (method) {
      case cmArtistFolderTitle:
        p.to = folder + TCopyRename::TitleName(artist, title, r);
        break;
      case cmFileNumber:
        p.to = folder + TCopyRename::NumberName(r);
        break;
      default:
        p.to = folder + TCopyRename::ArtistTitleName(artist, title, r);
        break;
    }
    // An artist folder whose name a file holds cannot be made.
    const std::string folderName = folder.substr(0, folder.size() - 1);
    if (byArtist && Taken(folderName) && !platform::DirectoryExists(folderName))
      p.state = TPlanState::ClashFile;
    else
      planner.Settle(p, TPlanState::Copy);
    plan.push_back(std::move(p));
  }
  return plan;
}

std::vector<TPlanRow> PlanRename(const TTrackList& list, TRenameMethod method) {
  std::vector<TPlanRow> plan;
  if (method != rmArtistTitle && method != rmFileNumber) return plan;
  const std::int32_t n = list.FoundCount();
  plan.reserve(static_cast<std::size_t>(n));
  TPlanner planner;
  for (std::int32_t r = 1; r <= n; ++r) {
    std::string source = list.FileOfRow(r);
    if (!platform::FileExists(source)) {
      plan.push_back(Skipped(r, std::move(source), "file not found"));
      continue;
    }
    TPlanRow p;
    p.row = r;
    p.from = std::move(source);
    // The target stays in the folder of the row's Path cell, which is joined directly to the new
    // name.
    p.to = std::string(list.Cell(colPath, r)) +
           (method == rmFileNumber
                ? TCopyRename::NumberName(r)
                : TCopyRename::ArtistTitleName(list.Cell(colArtist, r), list.Cell(colTitle, r), r));
    planner.Settle(p, TPlanState::Rename);
    plan.push_back(std::move(p));
  }
  return plan;
}

}  // namespace core
