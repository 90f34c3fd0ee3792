/*
 * Tests ShellCopy, which copies a file into a folder under its own name, and CopyFileAs, which
 * copies only to a free name, as well as ExtractFileName. The copies are checked for content, mode
 * and modification time. A file or link already at the name must be replaced without writing
 * through it. Sources that are no regular file, and folders that are none, must be refused. A full
 * disk must leave no partial file.
 */
#include "platform/ShellCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "ScopedMount.h"
#include "TestFiles.h"

using testing_support::FolderNames;
using testing_support::ReadFile;
using testing_support::ScopedMount;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// stat follows links, so this describes what a name leads to.
struct stat StatOf(const std::string& name) {
  struct stat st {};
  EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
  return st;
}

// Each byte depends on its index through i * 31 + i / 7, so bytes taken from a shifted offset do
// not match.
std::string Bytes(std::size_t n) {
  std::string bytes(n, '\0');
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 31 + i / 7);
  return bytes;
}

}  // namespace

TEST(ShellCopy, CopiesUnderTheOwnNameKeepingModeAndModificationTime) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "src").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "dst").c_str(), 0755), 0);
  const std::string content = Bytes(3 * 1024 * 1024 + 5);
  WriteFile(dir / "src/one.mp3", content);
  ASSERT_EQ(chmod((dir / "src/one.mp3").c_str(), 0640), 0);
  // Access and modification times differ, so the check can tell that the modification time is the
  // one kept.
  const struct timespec times[2] = {{1000000000, 0}, {1100000000, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "src/one.mp3").c_str(), times, 0), 0);

  // The folder may be named with or without its closing "/".
  for (const std::string& folder : {dir / "dst", dir / "dst/"}) {
    SCOPED_TRACE(folder);
    // The second pass copies over the first pass's result.
    ASSERT_TRUE(platform::ShellCopy(dir / "src/one.mp3", folder));
    EXPECT_EQ(ReadFile(dir / "dst/one.mp3"), content);
    const struct stat st = StatOf(dir / "dst/one.mp3");
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(st.st_mtim.tv_nsec, 123456789);
    EXPECT_EQ(FolderNames(dir / "dst"), std::set<std::string>{"one.mp3"});
  }
  EXPECT_EQ(ReadFile(dir / "src/one.mp3"), content);
}

TEST(ShellCopy, ReplacesAFileOrLinkOfThatNameButNeverWritesThroughIt) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "dst").c_str(), 0755), 0);
  WriteFile(dir / "one.mp3", "new content");
  // The old file is longer, so a copy that did not cut it would leave its tail after "new
  // content".
  WriteFile(dir / "dst/one.mp3", "old content that is longer");
  ASSERT_TRUE(platform::ShellCopy(dir / "one.mp3", dir / "dst"));
  EXPECT_EQ(ReadFile(dir / "dst/one.mp3"), "new content");

  // A link of that name is replaced by the copy; the file it pointed to keeps its bytes.
  WriteFile(dir / "victim", "keep");
  ASSERT_EQ(unlink((dir / "dst/one.mp3").c_str()), 0);
  ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "dst/one.mp3").c_str()), 0);
  ASSERT_TRUE(platform::ShellCopy(dir / "one.mp3", dir / "dst"));
  EXPECT_EQ(ReadFile(dir / "victim"), "keep");
  EXPECT_EQ(ReadFile(dir / "dst/one.mp3"), "new content");
  struct stat st {};
  // lstat shows the name now holds a regular file and no longer the link.
  ASSERT_EQ(lstat((dir / "dst/one.mp3").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(ShellCopy, CopyFileAsTakesAFreeNameOnlyAndLeavesNothingBehind) {
  TempDir dir;
  WriteFile(dir / "one.mp3", "content");
  // A colon and a space in the new name are accepted.
  ASSERT_TRUE(platform::CopyFileAs(dir / "one.mp3", dir / "Two: new.mp3"));
  EXPECT_EQ(ReadFile(dir / "Two: new.mp3"), "content");
  // A file, a link (even a dangling one) or a folder of that name is never replaced.
  WriteFile(dir / "taken.mp3", "keep");
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "link.mp3").c_str()), 0);
  ASSERT_EQ(mkdir((dir / "folder.mp3").c_str(), 0755), 0);
  for (const char* name : {"taken.mp3", "link.mp3", "folder.mp3"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_FALSE(platform::CopyFileAs(dir / "one.mp3", dir / name));
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(ReadFile(dir / "taken.mp3"), "keep");
  // The dangling link's target was not created, so the copy did not follow the link.
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
  EXPECT_EQ(FolderNames(dir.path()), (std::set<std::string>{"Two: new.mp3", "folder.mp3",
                                                            "link.mp3", "one.mp3", "taken.mp3"}));
}

TEST(ShellCopy, RefusesWhatIsNoFileToFileOrNoFolderToCopyInto) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "dst").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "dst/folder.mp3").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "folder.mp3").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "fifo.mp3").c_str(), 0644), 0);
  WriteFile(dir / "one.mp3", "abc");
  WriteFile(dir / "file", "not a folder");
  WriteFile(dir / "dst/folder.mp3/inside", "x");
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  WriteFile(dir / "sub/folder.mp3", "file");

  struct Case {
    const char* what;
    std::string source, folder;
  };
  // "dst/.." names dir itself, so that copy would land on its own source though the folder is
  // spelled differently. In the last case dst already holds a folder named folder.mp3, which a
  // file copy must not replace.
  const Case cases[] = {
      {"missing source", dir / "missing.mp3", dir / "dst"},
      {"source is a folder", dir / "folder.mp3", dir / "dst"},
      {"source is a FIFO", dir / "fifo.mp3", dir / "dst"},
      {"empty source", "", dir / "dst"},
      {"missing folder", dir / "one.mp3", dir / "nowhere"},
      {"folder is a file", dir / "one.mp3", dir / "file"},
      {"empty folder", dir / "one.mp3", ""},
      {"copy onto itself", dir / "one.mp3", dir.path()},
      {"copy onto itself, folder written another way", dir / "one.mp3", dir / "dst/.."},
      {"a folder holds the name", dir / "sub/folder.mp3", dir / "dst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errno = 0;
    EXPECT_FALSE(platform::ShellCopy(c.source, c.folder));
    // Each refusal sets some errno, though which one is left open here.
    EXPECT_NE(errno, 0);
  }
  EXPECT_EQ(ReadFile(dir / "one.mp3"), "abc");
  // Nothing was added to dst, and the folder already there keeps its content.
  EXPECT_EQ(FolderNames(dir / "dst"), std::set<std::string>{"folder.mp3"});
  EXPECT_EQ(FolderNames(dir / "dst/folder.mp3"), std::set<std::string>{"inside"});
}

TEST(ShellCopy, AFullDiskLeavesTheOldFileAndNoPartialCopy) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "fs").c_str(), 0755), 0);
  ScopedMount mount;
  // A 64 KiB tmpfs cannot hold the 1 MiB source.
  if (!mount.Tmpfs(dir / "fs", 64 * 1024))
    GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << mount.error();
  WriteFile(dir / "one.mp3", Bytes(1024 * 1024));
  WriteFile(dir / "fs/one.mp3", "old");
  errno = 0;
  EXPECT_FALSE(platform::ShellCopy(dir / "one.mp3", dir / "fs"));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(ReadFile(dir / "fs/one.mp3"), "old");
  // Neither a partial copy nor a temporary file stays behind.
  EXPECT_EQ(FolderNames(dir / "fs"), std::set<std::string>{"one.mp3"});
}

TEST(ShellCopy, ExtractFileNameTakesThePartAfterTheLastSlash) {
  EXPECT_EQ(platform::ExtractFileName("/a/b/c.mp3"), "c.mp3");
  EXPECT_EQ(platform::ExtractFileName("c.mp3"), "c.mp3");
  // A path ending in "/" has nothing after its last slash.
  EXPECT_EQ(platform::ExtractFileName("/a/b/"), "");
  EXPECT_EQ(platform::ExtractFileName(""), "");
}
