// Copy and rename of every method onto real exFAT and FAT32 file systems, mounted through FUSE
// from an image file made for the test (root: exFAT's FUSE driver wants a loop device). Skipped,
// with the reason, where FUSE or the tools are missing.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BatchFixtures.h"
#include "core/CopyRename.h"
#include "core/PortableName.h"
#include "core/Scan.h"
#include "core/TrackList.h"
#include "tags/ID3v2.h"

using testing_support::ScriptedUserInterface;
using testing_support::TempDir;
using testing_support::WriteMp3;

namespace {

// The first line `command` prints; empty when it fails.
std::string Output(const std::string& command) {
  std::string line;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    if (fgets(buffer, sizeof buffer, pipe)) line = buffer;
    if (pclose(pipe) != 0) line.clear();
  }
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

bool Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// An image of `kind` ("exfat" or "fat32") in a folder of its own, mounted on Mount().
class FuseDisk {
 public:
  FuseDisk(const FuseDisk&) = delete;
  FuseDisk& operator=(const FuseDisk&) = delete;
  explicit FuseDisk(const std::string& kind) {
    const bool exfat = kind == "exfat";
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
      error_ = "no /dev/fuse";
      return;
    }
    const char* const tools[] = {exfat ? "mkfs.exfat" : "mkfs.fat",
                                 exfat ? "mount.exfat-fuse" : "fusefat", "fusermount"};
    for (const char* tool : tools)
      if (!Shell(std::string("command -v ") + tool)) {
        error_ = std::string(tool) + " is not installed (scripts/setup.sh installs it)";
        return;
      }
    // The FAT32 driver cannot grow a folder past its first cluster: clusters of 32 KiB leave
    // room for long names, and FAT32 needs 65 525 clusters, so that image is 3 GiB (sparse:
    // a few hundred KiB on the disk).
    const std::string image = dir_ / "disk.img";
    mkdir(Mount().c_str(), 0755);
    if (!Shell(std::string("truncate -s ") + (exfat ? "64M" : "3G") + " '" + image + "'") ||
        !Shell(exfat ? "mkfs.exfat '" + image + "'" : "mkfs.fat -F 32 -s 64 '" + image + "'")) {
      error_ = "cannot make the " + kind + " image";
      return;
    }
    if (!exfat) {
      mounted_ = Shell("fusefat -o rw+ '" + image + "' '" + Mount() + "'");
    } else if (!(mounted_ = Shell("mount.exfat-fuse '" + image + "' '" + Mount() + "'"))) {
      // As root, the driver mounts block devices only.
      loop_ = Output("losetup -f --show '" + image + "'");
      if (!loop_.empty()) mounted_ = Shell("mount.exfat-fuse '" + loop_ + "' '" + Mount() + "'");
    }
    if (!mounted_) error_ = "cannot mount the " + kind + " image through FUSE";
  }
  ~FuseDisk() {
    if (mounted_) Shell("fusermount -u -z '" + Mount() + "'");
    if (!loop_.empty()) Shell("losetup -d '" + loop_ + "'");
  }
  std::string Mount() const { return dir_ / "disk"; }
  const std::string& error() const { return error_; }

 private:
  TempDir dir_;
  std::string loop_, error_;
  bool mounted_ = false;
};

// The names one folder lists.
std::set<std::string> Listed(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

struct Cells {
  std::string artist, title;
};

class PortableDisk : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(PortableDisk, EveryMethodMakesNamesTheDiskTakesAndReportsWhatItCouldNotDo) {
  const std::string kind = GetParam();
  FuseDisk disk(kind);
  if (!disk.error().empty()) GTEST_SKIP() << disk.error();
  testing_support::ScopedStateFolder state;

  // Tags no FAT name may hold as they are; rows 4 and 5 differ only in case. The FUSE driver of
  // FAT32 takes ASCII long names only, so the other scripts go to exFAT alone.
  std::vector<Cells> cells = {{"AC/DC", "Who Made Who?"},
                              {"", "\"Quoted\" <x>|*"},
                              {"CON", "aux"},
                              {"abba", "sos"},
                              {"ABBA", "SOS"},
                              {"Dots", "..."},
                              {"Long", std::string(300, 'x')}};
  if (kind == "exfat")
    cells.push_back({"Bj\xc3\xb6rk", "J\xc3\xb3ga: Live " + std::string(120, 'e')});

  struct Method {
    int copy, rename;
  };
  const Method methods[] = {{core::cmArtistTitle, core::rmNoneChosen},
                            {core::cmArtistFolderArtistTitle, core::rmNoneChosen},
                            {core::cmArtistFolderTitle, core::rmNoneChosen},
                            {core::cmFileNumber, core::rmNoneChosen},
                            {core::cmCopyingDisabled, core::rmArtistTitle},
                            {core::cmCopyingDisabled, core::rmFileNumber}};
  int round = 0;
  for (const Method& m : methods) {
    SCOPED_TRACE(testing::Message() << kind << ": copy " << m.copy << ", rename " << m.rename);
    const bool copy = m.copy != core::cmCopyingDisabled;
    // A copy goes from the local disk onto the stick; a rename works on the stick.
    TempDir local;
    const std::string dest = disk.Mount() + "/m" + std::to_string(++round);
    ASSERT_EQ(mkdir(dest.c_str(), 0755), 0);
    const std::string sources = copy ? local.path() : dest;
    for (std::size_t i = 0; i < cells.size(); ++i)
      WriteMp3(sources + "/r" + std::to_string(i) + ".mp3", "old", "old", true, true);

    ScriptedUserInterface ui;
    ui.path = sources;
    core::TTrackList list;
    core::TScan scan(list, ui);
    scan.Search();
    ASSERT_EQ(list.FoundCount(), static_cast<std::int32_t>(cells.size()));
    std::map<std::int32_t, std::size_t> spec;  // row -> cells
    for (std::int32_t r = 1; r <= list.FoundCount(); ++r) {
      const std::string file(list.Cell(core::colFilename, r));
      spec[r] = static_cast<std::size_t>(std::stoi(file.substr(1)));
      list.SetCell(core::colArtist, r, cells[spec[r]].artist);
      list.SetCell(core::colTitle, r, cells[spec[r]].title);
    }
    auto planOf = [&] {
      return copy ? core::PlanCopy(list, static_cast<core::TCopyMethod>(m.copy), dest)
                  : core::PlanRename(list, static_cast<core::TRenameMethod>(m.rename));
    };
    // An unrelated file holds the first row's new name in another case.
    std::vector<core::TPlanRow> plan = planOf();
    const std::string taken = plan[0].to;
    const std::size_t slash = taken.rfind('/');
    std::filesystem::create_directories(taken.substr(0, slash));
    testing_support::WriteFile(
        taken.substr(0, slash + 1) + core::FoldedName(taken.substr(slash + 1)), "unrelated");
    plan = planOf();

    const bool byNumber = m.copy == core::cmFileNumber || m.rename == core::rmFileNumber;
    std::set<std::string> failing;
    for (const core::TPlanRow& p : plan) {
      SCOPED_TRACE(p.to);
      const std::size_t c = spec[p.row];
      if (p.row == 1) {
        EXPECT_EQ(p.state, core::TPlanState::ClashFile);
      } else if (!byNumber && (c == 3 || c == 4) && p.state == core::TPlanState::ClashRow) {
        EXPECT_EQ(spec[p.other], 7 - c);  // the other of the two
      } else {
        EXPECT_EQ(p.state, copy ? core::TPlanState::Copy : core::TPlanState::Rename);
      }
      if (p.Failed()) failing.insert(p.from);
      EXPECT_LE(p.to.size() - p.to.rfind('/') - 1, core::MaxNameBytes);
    }
    EXPECT_EQ(failing.size(), byNumber ? 1u : 2u);

    core::TCopyRename run(list, ui);
    run.Run(m.copy, m.rename, dest);
    std::set<std::string> reported;
    std::string why;
    for (const core::TFileFailure& f : run.Failures()) {
      reported.insert(f.file);
      why += f.file + ": " + f.why + "\n";
    }
    EXPECT_EQ(reported, failing) << why;
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().icon, core::TIcon::Error);
    // Every row the plan did is on the disk under exactly its planned name, with the row's
    // tags; a renamed file left its old name.
    for (const core::TPlanRow& p : plan) {
      if (p.Failed()) continue;
      SCOPED_TRACE(p.to);
      const std::string folder = p.to.substr(0, p.to.rfind('/'));
      EXPECT_EQ(Listed(folder).count(p.to.substr(p.to.rfind('/') + 1)), 1u);
      TID3v2 v2;
      ASSERT_TRUE(v2.LoadTag(p.to));
      EXPECT_EQ(v2.Title, cells[spec[p.row]].title);
      if (!copy) {
        EXPECT_FALSE(Listed(folder).count(p.from.substr(p.from.rfind('/') + 1)));
      }
    }
    EXPECT_EQ(testing_support::ReadFile(taken.substr(0, slash + 1) +
                                        core::FoldedName(taken.substr(slash + 1))),
              "unrelated");
  }
}

INSTANTIATE_TEST_SUITE_P(FuseDisks, PortableDisk, ::testing::Values("exfat", "fat32"));
