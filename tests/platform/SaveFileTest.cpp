/*
 * Tests TSaveFile, which builds new content for a target in a temporary file beside it and shows
 * it only on Commit. Open creates the temporary file, and Write, CopyFrom and the owner, mode and
 * time setters work on it. Commit then puts it at the target's name. After a failed step every
 * later step fails, and Commit reports the first error. A TSaveFile dropped without a commit
 * removes its temporary file.
 */
#include "platform/SaveFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "ScopedMount.h"
#include "TestFiles.h"

using platform::TSaveFile;
using testing_support::FolderNames;
using testing_support::ReadFile;
using testing_support::ScopedMount;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// lstat, so a link at the name is described itself and not followed.
struct stat StatOf(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(lstat(name.c_str(), &st), 0) << name;
  return st;
}

}  // namespace

TEST(SaveFile, CommitPutsTheNewContentInPlaceWithTheModeAndTimeItWasTold) {
  TempDir dir;
  const std::string target = dir / "a.mp3";
  WriteFile(target, "old");
  WriteFile(dir / "source", "0123456789");
  platform::File source;
  ASSERT_TRUE(source.Open(dir / "source", platform::File::Mode::Read));

  TSaveFile save(target);
  ASSERT_TRUE(save.Open());
  // The temporary file lies beside the target, hidden and matched by no "*.mp3" mask.
  const std::string temp = std::filesystem::path(save.TemporaryName()).filename();
  EXPECT_EQ(save.TemporaryName(), dir / temp);
  EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"a.mp3", "source", temp}));
  EXPECT_TRUE(temp.starts_with(".tessaline-"));
  EXPECT_FALSE(temp.ends_with(".mp3"));

  EXPECT_TRUE(save.Write("head:", 5));
  // Appends the source from offset 6 on, "6789", after "head:".
  EXPECT_TRUE(save.CopyFrom(source, 6));
  EXPECT_TRUE(save.SetOwnerOf(source));
  EXPECT_TRUE(save.SetPermissions(0640));
  EXPECT_TRUE(save.SetModificationTime({1100000000, 123456789}));
  EXPECT_EQ(ReadFile(target), "old");  // nothing shows before the commit
  ASSERT_TRUE(save.Commit());

  EXPECT_EQ(ReadFile(target), "head:6789");
  const struct stat st = StatOf(target);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
  EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"a.mp3", "source"}));
}

TEST(SaveFile, WithoutACommitTheTargetStaysAndTheTemporaryFileGoes) {
  TempDir dir;
  WriteFile(dir / "a.mp3", "old");
  {
    TSaveFile save(dir / "a.mp3");
    ASSERT_TRUE(save.Open());
    ASSERT_TRUE(save.Write("new", 3));
  }
  EXPECT_EQ(ReadFile(dir / "a.mp3"), "old");
  EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"a.mp3"});

  // A target that does not exist yet is made by the commit; one of the longest name fits.
  const std::string longest = std::string(251, 'n') + ".mp3";
  // 251 + 4 makes a name of 255 bytes, the usual limit of Linux file systems; Open succeeding
  // shows the temporary name beside it still fits.
  TSaveFile save(dir / longest);
  ASSERT_TRUE(save.Open());
  ASSERT_TRUE(save.Write("x", 1));
  ASSERT_TRUE(save.Commit());
  EXPECT_EQ(ReadFile(dir / longest), "x");
  EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"a.mp3", longest}));
}

TEST(SaveFile, TheFirstErrorIsKeptUntilTheCommit) {
  TempDir dir;
  // No folder to create the temporary file in: every step fails, Commit with the open's error.
  TSaveFile nowhere(dir / "missing/a.mp3");
  EXPECT_FALSE(nowhere.Open());
  EXPECT_FALSE(nowhere.Write("x", 1));
  EXPECT_FALSE(nowhere.SetPermissions(0644));
  // Cleared so ENOENT must come from Commit repeating the open's error.
  errno = 0;
  EXPECT_FALSE(nowhere.Commit());
  EXPECT_EQ(errno, ENOENT);

  // Steps without an open fail too.
  TSaveFile unopened(dir / "a.mp3");
  EXPECT_FALSE(unopened.Write("x", 1));
  EXPECT_FALSE(unopened.Commit());
  // Without an Open there is no temporary file, and Commit reports EBADF.
  EXPECT_EQ(errno, EBADF);
  // None of the failed saves left a file behind.
  EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{});
}

TEST(SaveFile, AFullDiskLeavesTheTargetAsItWas) {
  TempDir dir;
  const std::string fs = dir / "fs";
  ASSERT_EQ(mkdir(fs.c_str(), 0755), 0);
  ScopedMount mount;
  // Mounting needs privileges many hosts lack, so the test is skipped there rather than failed.
  if (!mount.Tmpfs(fs, 64 * 1024))
    GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << mount.error();
  WriteFile(fs + "/a.mp3", "old");
  TSaveFile save(fs + "/a.mp3");
  ASSERT_TRUE(save.Open());
  const std::string big(1024 * 1024, 'b');
  // 1 MiB cannot fit in the 64 KiB file system.
  EXPECT_FALSE(save.Write(big.data(), big.size()));
  EXPECT_FALSE(save.SetPermissions(0644));  // a later step that would work does nothing
  errno = 0;
  EXPECT_FALSE(save.Commit());
  // Commit reports the write's ENOSPC, and the target keeps "old".
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(ReadFile(fs + "/a.mp3"), "old");
  EXPECT_EQ(FolderNames(fs), std::set<std::string>{"a.mp3"});
}
