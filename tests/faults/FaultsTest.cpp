// The batch commands on real file systems that fail under them: a tmpfs that fills up, a
// read-only mount, files that vanish between the scan and the command, names and paths at the
// system's limits. After each, every file holds either its old content or the whole new one, no
// temporary file is left, the user sees what the commands show for that case, and the next
// command works.
//
// Mounts need root (the test program moves into a mount namespace of its own where it can);
// without them those tests skip, saying why. Each test mounts on a folder of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BatchFixtures.h"
#include "ScopedMount.h"
#include "core/BatchCommands.h"
#include "core/CopyRename.h"
#include "core/Scan.h"
#include "core/TrackList.h"
#include "tags/ID3v1.h"
#include "tags/ID3v2.h"

using testing_support::AudioOf;
using testing_support::EntriesUnder;
using testing_support::LeftoversUnder;
using testing_support::ReadFile;
using testing_support::ScopedMount;
using testing_support::ScriptedUserInterface;
using testing_support::TempDir;
using testing_support::ToneAudio;
using testing_support::WriteFile;

namespace {

using Names = std::vector<std::string>;

// An MP3 file: an ID3v2.3 tag with `title`, `audio`, and an ID3v1 trailer with `title` when
// `v1` is set.
std::string Mp3(const std::string& title, const std::string& audio, bool v1 = true) {
  std::string bytes = testing_support::ID3v23Tag({{"TPE1", "Art"}, {"TIT2", title}}) + audio;
  if (v1) bytes += testing_support::ID3v1Trailer(title, "Art", "", "", "", 0, 255);
  return bytes;
}

// Audio of about `kib` KiB: the tone over and over.
std::string LongAudio(std::size_t kib) {
  std::string audio;
  while (audio.size() < kib * 1024) audio += ToneAudio();
  return audio;
}

struct Titles {
  std::string v1, v2;
  bool v1Found = false, v2Found = false;
};

Titles TitlesOf(const std::string& file) {
  Titles t;
  TID3v1 v1;
  TID3v2 v2;
  t.v1Found = v1.LoadTag(file) && v1.TagFound;
  t.v2Found = v2.LoadTag(file) && v2.TagFound;
  t.v1 = v1.Title;
  t.v2 = v2.Title;
  return t;
}

// Fills the file system of `folder` with a file "filler" until a write fails, then frees
// `leave` bytes of it again.
void FillUp(const std::string& folder, std::size_t leave) {
  const std::string name = folder + "/filler";
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const std::string block(4096, 'f');
  off_t size = 0;
  for (ssize_t n; (n = write(fd, block.data(), block.size())) > 0;) size += n;
  ASSERT_EQ(errno, ENOSPC);
  ASSERT_EQ(ftruncate(fd, size > static_cast<off_t>(leave) ? size - leave : 0), 0);
  close(fd);
}

class Faults : public ::testing::Test {
 protected:
  // Lists every "*.mp3" under `root`, as the Search button does.
  void Scan(const std::string& root) {
    ui_.path = root;
    scan_.Search();
  }
  int RowOf(const std::string& file) const {
    for (int r = 1; r <= list_.FoundCount(); ++r)
      if (list_.FileOfRow(r) == file) return r;
    ADD_FAILURE() << file << " is not listed";
    return 0;
  }
  void SetTitles(const std::string& title) {
    for (int r = 1; r <= list_.FoundCount(); ++r) list_.SetCell(core::colTitle, r, title);
  }
  Names Column(int col) const { return testing_support::Column(list_, col); }
  // A folder of the test's own, made to mount on.
  std::string MountPoint(const std::string& name) const {
    const std::string point = dir_ / name;
    mkdir(point.c_str(), 0755);
    return point;
  }

  TempDir dir_;
  ScriptedUserInterface ui_;
  core::TTrackList list_;
  core::TScan scan_{list_, ui_};
  core::TBatchCommands commands_{list_, ui_, scan_};
  core::TCopyRename copy_{list_, ui_};
};

TEST_F(Faults, DiskFullDuringID3v2SavesLeavesEveryFileAsItWas) {
  const std::string fs = MountPoint("fs");
  ScopedMount mount;
  if (!mount.Tmpfs(fs, 1024 * 1024)) GTEST_SKIP() << "cannot mount a tmpfs: " << mount.error();
  const std::string audio = LongAudio(64);
  const Names files = {fs + "/a.mp3", fs + "/b.mp3"};
  for (const std::string& f : files) WriteFile(f, Mp3("Old", audio));
  const std::string before = ReadFile(files[0]);
  Scan(fs);
  ASSERT_EQ(list_.FoundCount(), 2);

  // Room for a part of one rewritten file only: each save of a title the tag has no room for
  // runs out of space half way.
  FillUp(fs, 16 * 1024);
  const std::string longer = "A title longer than the tag has room for";
  SetTitles(longer);
  commands_.Update({.ID3v1 = false, .ID3v2 = true});
  for (const std::string& f : files) EXPECT_EQ(ReadFile(f), before) << f;
  EXPECT_EQ(LeftoversUnder(fs), Names{});
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "Update: 2 files were not written; they are as they were:\n" +
                                      files[0] + ": No space left on device\n" + files[1] +
                                      ": No space left on device");
  ui_.messages.clear();
  EXPECT_EQ(Column(core::colTitle), (Names{"Old", "Old"}));

  // A title that fits goes in place and needs no room.
  SetTitles("New");
  commands_.Update({.ID3v1 = false, .ID3v2 = true});
  for (const std::string& f : files) {
    EXPECT_EQ(TitlesOf(f).v2, "New") << f;
    EXPECT_EQ(AudioOf(ReadFile(f)), audio) << f;
  }

  // With room again, the longer title is written.
  ASSERT_EQ(unlink((fs + "/filler").c_str()), 0);
  SetTitles(longer);
  commands_.Update({.ID3v1 = false, .ID3v2 = true});
  for (const std::string& f : files) {
    EXPECT_EQ(TitlesOf(f).v2, longer) << f;
    EXPECT_EQ(AudioOf(ReadFile(f)), audio) << f;
  }
  EXPECT_EQ(LeftoversUnder(fs), Names{});
}

TEST_F(Faults, DiskFullDuringID3v1SavesAppendsNothingAndRewritesTrailersInPlace) {
  const std::string fs = MountPoint("fs");
  ScopedMount mount;
  if (!mount.Tmpfs(fs, 256 * 1024)) GTEST_SKIP() << "cannot mount a tmpfs: " << mount.error();
  // A file without a trailer that fills its last page: a trailer needs a new one.
  std::string bare = Mp3("Old", "", false);
  bare += LongAudio(12).substr(0, 3 * 4096 - bare.size());
  const std::string bareName = fs + "/a bare.mp3";
  const std::string tagged = fs + "/b tagged.mp3";
  WriteFile(bareName, bare);
  WriteFile(tagged, Mp3("Old", ToneAudio()));
  Scan(fs);
  ASSERT_EQ(list_.FoundCount(), 2);

  FillUp(fs, 0);
  SetTitles("New");
  commands_.Update({.ID3v1 = true, .ID3v2 = false});
  EXPECT_EQ(ReadFile(bareName), bare);
  EXPECT_EQ(TitlesOf(tagged).v1, "New");  // written over the old trailer: no new space needed
  EXPECT_EQ(AudioOf(ReadFile(tagged)), ToneAudio());
  EXPECT_EQ(LeftoversUnder(fs), Names{});
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "Update: 1 file was not written; it is as it was:\n" + bareName +
                                      ": No space left on device");

  ASSERT_EQ(unlink((fs + "/filler").c_str()), 0);
  SetTitles("New");
  commands_.Update({.ID3v1 = true, .ID3v2 = false});
  EXPECT_EQ(ReadFile(bareName).substr(0, bare.size()), bare);
  EXPECT_EQ(TitlesOf(bareName).v1, "New");
}

TEST_F(Faults, ReadOnlyMountChangesNothingAndACopyIntoItReportsAccessDenied) {
  const std::string src = dir_ / "src";
  ASSERT_EQ(mkdir(src.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((src + "/sub").c_str(), 0755), 0);
  WriteFile(src + "/sub/a.mp3", Mp3("Title A", ToneAudio()));
  WriteFile(src + "/sub/b.mp3", Mp3("Title B", ToneAudio()));
  const std::string ro = MountPoint("ro");
  ScopedMount mount;
  if (!mount.BindReadOnly(src, ro))
    GTEST_SKIP() << "a read-only bind mount is not possible here: " << mount.error();
  const auto entries = EntriesUnder(ro);
  const std::string a = ReadFile(ro + "/sub/a.mp3"), b = ReadFile(ro + "/sub/b.mp3");
  auto unchanged = [&] {
    EXPECT_EQ(EntriesUnder(ro), entries);
    EXPECT_EQ(ReadFile(ro + "/sub/a.mp3"), a);
    EXPECT_EQ(ReadFile(ro + "/sub/b.mp3"), b);
  };
  Scan(ro);
  ASSERT_EQ(list_.FoundCount(), 2);

  commands_.Remove({.ID3v1 = true, .ID3v2 = true});  // asks once; Yes, then names both files
  unchanged();
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.messages[1].text, "Remove: 2 files were not written; they are as they were:\n" +
                                      ro + "/sub/a.mp3: Read-only file system\n" + ro +
                                      "/sub/b.mp3: Read-only file system");
  EXPECT_EQ(Column(core::colTitle), (Names{"Title A", "Title B"}));
  // Rename in place, copy into the path folder, copy into artist folders: each asks, does
  // nothing and names both files with the system's reason.
  const std::string fa = ro + "/sub/a.mp3", fb = ro + "/sub/b.mp3";
  copy_.Run(core::cmCopyingDisabled, core::rmFileNumber, ro);
  unchanged();
  ASSERT_EQ(ui_.messages.size(), 4u);
  EXPECT_EQ(ui_.messages[3].text, "Rename: 2 files were not renamed:\n" + fa + ": not renamed to " +
                                      ro + "/sub/00001.mp3: Read-only file system\n" + fb +
                                      ": not renamed to " + ro +
                                      "/sub/00002.mp3: Read-only file system");
  copy_.Run(core::cmArtistTitle, core::rmRenameDisabled, ro);
  unchanged();
  ASSERT_EQ(ui_.messages.size(), 6u);
  EXPECT_EQ(ui_.messages[5].text, "Copy: 2 files were not copied:\n" + fa + ": not copied to " +
                                      ro + "/Art - Title A.mp3: Read-only file system\n" + fb +
                                      ": not copied to " + ro +
                                      "/Art - Title B.mp3: Read-only file system");
  // A folder that cannot be made is named for each file, with the folder error's text.
  copy_.Run(core::cmArtistFolderArtistTitle, core::rmRenameDisabled, ro);
  unchanged();
  ASSERT_EQ(ui_.messages.size(), 8u);
  EXPECT_EQ(ui_.messages[7].text,
            "Copy: 2 files were not copied:\n" + fa + ": cannot make the folder " + ro +
                "/Art: File access denied\n" + fb + ": cannot make the folder " + ro +
                "/Art: File access denied");
  EXPECT_EQ(ui_.messages[7].caption, "Tessaline v.1.0.");
  EXPECT_EQ(ui_.messages[7].icon, core::TIcon::Error);

  // The program goes on: a scan lists the same files.
  Scan(ro);
  EXPECT_EQ(Column(core::colFilename), (Names{"a.mp3", "b.mp3"}));
}

TEST_F(Faults, FilesReplacedByAFolderOrDeletedAfterTheScanArePassedOver) {
  const std::string root = dir_ / "music";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
  for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
    WriteFile(root + "/sub/" + name, Mp3("Old", ToneAudio()));
  Scan(root);
  ASSERT_EQ(list_.FoundCount(), 3);
  ASSERT_EQ(unlink((root + "/sub/b.mp3").c_str()), 0);
  ASSERT_EQ(mkdir((root + "/sub/b.mp3").c_str(), 0755), 0);
  ASSERT_EQ(unlink((root + "/sub/c.mp3").c_str()), 0);

  SetTitles("New");
  const Names cells = Column(core::colTitle);
  copy_.Run(core::cmFileNumber, core::rmRenameDisabled, root);
  EXPECT_EQ(EntriesUnder(root),
            (std::set<std::string>{"00001.mp3", "sub", "sub/a.mp3", "sub/b.mp3"}));
  EXPECT_EQ(TitlesOf(root + "/00001.mp3").v2, "New");

  ASSERT_EQ(unlink((root + "/00001.mp3").c_str()), 0);
  commands_.Update({.ID3v1 = true, .ID3v2 = true});
  EXPECT_TRUE(std::filesystem::is_empty(root + "/sub/b.mp3"));
  EXPECT_FALSE(std::filesystem::exists(root + "/sub/c.mp3"));
  EXPECT_EQ(TitlesOf(root + "/sub/a.mp3").v1, "New");
  EXPECT_EQ(TitlesOf(root + "/sub/a.mp3").v2, "New");
  EXPECT_EQ(AudioOf(ReadFile(root + "/sub/a.mp3")), ToneAudio());
  EXPECT_EQ(ui_.messages.size(), 1u);  // the copy question only
  // The closing scan lists the folder as a row of its own, with no tags.
  EXPECT_EQ(Column(core::colFilename), (Names{"a.mp3", "b.mp3"}));
  EXPECT_EQ(Column(core::colID3), (Names{"V1V2", ""}));
}

TEST_F(Faults, CopyIntoAFolderThatFillsUpLeavesOnlyWholeFiles) {
  const std::string fs = MountPoint("fs");
  ScopedMount mount;
  if (!mount.Tmpfs(fs, 1024 * 1024)) GTEST_SKIP() << "cannot mount a tmpfs: " << mount.error();
  ASSERT_EQ(mkdir((fs + "/in").c_str(), 0755), 0);
  const std::string audio = LongAudio(96);
  const int count = 6;
  for (int i = 1; i <= count; ++i)
    WriteFile(fs + "/in/" + std::to_string(i) + ".mp3", Mp3("T" + std::to_string(i), audio));
  Scan(fs);
  ASSERT_EQ(list_.FoundCount(), count);
  // Room for about two and a half more files, and a rewrite needs room for a second copy.
  FillUp(fs, 250 * 1024);
  for (int r = 1; r <= count; ++r) list_.SetCell(core::colArtist, r, "Band");

  copy_.Run(core::cmArtistTitle, core::rmRenameDisabled, fs);
  // The copy question, then the files not copied, each for want of room.
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_TRUE(ui_.messages[1].text.starts_with("Copy: ")) << ui_.messages[1].text;
  EXPECT_NE(ui_.messages[1].text.find(": No space left on device"), std::string::npos);
  EXPECT_EQ(LeftoversUnder(fs), Names{});
  int copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fs)) {
    const std::string name = entry.path().filename().string();
    if (name == "in" || name == "filler") continue;
    SCOPED_TRACE(name);
    ++copies;
    // A copy is whole, with its own tags or the row's.
    const std::string bytes = ReadFile(entry.path());
    EXPECT_EQ(AudioOf(bytes), audio);
    const Titles t = TitlesOf(entry.path());
    EXPECT_TRUE(t.v1Found && t.v2Found);
    EXPECT_EQ(t.v2, t.v1);
    EXPECT_TRUE(name == "Band - " + t.v2 + ".mp3" || name == t.v2.substr(1) + ".mp3");
  }
  EXPECT_GE(copies, 1);
  EXPECT_LT(copies, count) << "the folder never filled up";
  EXPECT_EQ(copy_.Failures().size(), static_cast<std::size_t>(count - copies));
  for (int i = 1; i <= count; ++i)
    EXPECT_EQ(ReadFile(fs + "/in/" + std::to_string(i) + ".mp3"),
              Mp3("T" + std::to_string(i), audio));

  // The program goes on: a scan lists the files and the whole copies.
  Scan(fs);
  EXPECT_EQ(list_.FoundCount(), count + copies);
}

TEST_F(Faults, NamesOfTheLongestLengthAreWrittenCopiedAndRenamed) {
  const std::string root = dir_ / "music";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
  const std::string longName = std::string(251, 'n') + ".mp3";  // 255 bytes
  const std::string file = root + "/sub/" + longName;
  WriteFile(file, Mp3("Old", ToneAudio()));
  Scan(root);
  ASSERT_EQ(list_.FoundCount(), 1);
  ASSERT_EQ(list_.Cell(core::colFilename, 1), longName);

  SetTitles("New");
  commands_.Update({.ID3v1 = true, .ID3v2 = true});
  EXPECT_EQ(list_.Cell(core::colTitle, 1), "New");
  EXPECT_EQ(TitlesOf(file).v2, "New");
  EXPECT_EQ(AudioOf(ReadFile(file)), ToneAudio());
  EXPECT_EQ(LeftoversUnder(root), Names{});

  // A new name that would be too long is cut to 255 bytes, ".mp3" kept; the copy has the row's
  // tags.
  list_.SetCell(core::colTitle, 1, std::string(300, 't'));
  copy_.Run(core::cmArtistTitle, core::rmRenameDisabled, root);
  const std::string copyName =
      std::string(list_.Cell(core::colArtist, 1)) + " - " +
      std::string(300, 't').substr(0, 251 - list_.Cell(core::colArtist, 1).size() - 3) + ".mp3";
  ASSERT_EQ(copyName.size(), 255u);
  EXPECT_EQ(TitlesOf(root + "/" + copyName).v2, std::string(300, 't'));
  EXPECT_EQ(AudioOf(ReadFile(root + "/" + copyName)), ToneAudio());

  // Renamed in place to its number.
  copy_.Run(core::cmCopyingDisabled, core::rmFileNumber, root);
  EXPECT_EQ(EntriesUnder(root), (std::set<std::string>{copyName, "sub", "sub/00001.mp3"}));
  EXPECT_EQ(AudioOf(ReadFile(root + "/sub/00001.mp3")), ToneAudio());
  EXPECT_EQ(LeftoversUnder(root), Names{});
}

// Removes a tree however deep when it goes out of scope: `rm` works through descriptors, not
// whole paths, which the temporary folder's own clean-up would need.
struct TreeRemover {
  std::string root;
  ~TreeRemover() {
    const std::string command = "rm -rf -- '" + root + "'";
    EXPECT_EQ(system(command.c_str()), 0);
  }
};

TEST_F(Faults, AFolderPastTheLongestPathEndsTheScanWithItsMessage) {
  const std::string root = dir_ / "deep";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  const TreeRemover remover{root};
  WriteFile(root + "/top.mp3", Mp3("Top", ToneAudio()));
  // Folders of 200-byte names, nested past 4096 bytes of path, with a file at the bottom.
  const std::string part(200, 'd');
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  std::size_t length = root.size();
  while (length <= 4096 + 200) {
    ASSERT_EQ(mkdirat(fd, part.c_str(), 0755), 0);
    const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    length += 1 + part.size();
  }
  const int out = openat(fd, "bottom.mp3", O_WRONLY | O_CREAT, 0644);
  const std::string bottom = Mp3("Bottom", ToneAudio());
  ASSERT_EQ(write(out, bottom.data(), bottom.size()), static_cast<ssize_t>(bottom.size()));
  close(out);

  Scan(root);
  ASSERT_EQ(ui_.messages.size(), 1u);
  // The second line names the folder the walk stopped at and why.
  const std::string text = ui_.messages[0].text;
  EXPECT_EQ(text.substr(0, text.find('\n')), "Error during the search operation !");
  EXPECT_NE(text.find("\nFile name too long: " + root + "/" + part + "/"), std::string::npos)
      << text.substr(0, 120);
  EXPECT_EQ(ui_.messages[0].caption, "ERROR");
  EXPECT_EQ(Column(core::colFilename), Names{"top.mp3"});

  // The rows found are there to work on.
  SetTitles("New");
  commands_.Update({.ID3v1 = true, .ID3v2 = true});
  EXPECT_EQ(TitlesOf(root + "/top.mp3").v2, "New");
  // The file past the limit was never touched.
  char got[64] = {};
  const int in = openat(fd, "bottom.mp3", O_RDONLY);
  ASSERT_EQ(read(in, got, sizeof got), static_cast<ssize_t>(sizeof got));
  close(in);
  close(fd);
  EXPECT_EQ(std::string(got, sizeof got), bottom.substr(0, sizeof got));
}

}  // namespace
