/*
 * Tests the platform file layer on real files in a TempDir. It covers the FileExists and
 * DirectoryExists probes, File and Folder opening by path or relative to an open folder, and
 * positional reads and writes. It also covers exclusive creation, range copies, moves that never
 * replace, owner-write grants and error texts. Each test makes the odd entries it needs, such as
 * FIFOs, links, folders and read-only modes. It then checks both the result and that the other
 * files kept their bytes.
 */
#include "platform/File.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "TestFiles.h"

using platform::File;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(PlatformFile, ExistenceTellsFilesFromFolders) {
  TempDir dir;
  WriteFile(dir / "a.mp3", "x");
  ASSERT_EQ(mkdir((dir / "b.mp3").c_str(), 0755), 0);
  ASSERT_EQ(symlink("a.mp3", (dir / "link.mp3").c_str()), 0);
  EXPECT_TRUE(platform::FileExists(dir / "a.mp3"));
  // A link counts by what it points to, while a folder is no file even with an .mp3 name.
  EXPECT_TRUE(platform::FileExists(dir / "link.mp3"));
  EXPECT_FALSE(platform::FileExists(dir / "b.mp3"));
  EXPECT_FALSE(platform::FileExists(dir / "missing"));
  EXPECT_FALSE(platform::FileExists(""));
  EXPECT_TRUE(platform::DirectoryExists(dir / "b.mp3"));
  // A trailing "/" is accepted for a folder.
  EXPECT_TRUE(platform::DirectoryExists(dir / "b.mp3/"));
  EXPECT_FALSE(platform::DirectoryExists(dir / "a.mp3"));
}

TEST(PlatformFile, OpensOnlyRegularFilesWithoutBlocking) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo.mp3").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir / "folder.mp3").c_str(), 0755), 0);
  WriteFile(dir / "a.mp3", "abc");
  // /dev is opened so a device reached through a folder is refused just like one named by path.
  platform::Folder folder, dev;
  ASSERT_TRUE(folder.Open(dir.path()));
  ASSERT_TRUE(dev.Open("/dev"));
  // Each name by its path and by its name in its open folder.
  for (bool in_folder : {false, true}) {
    SCOPED_TRACE(in_folder ? "in folder" : "by path");
    // Opens either by full path or by name inside the open folder, so every check below runs both
    // ways.
    auto open = [&](const std::string& name, File::Mode mode, File& f) {
      if (!in_folder) return f.Open(dir / name, mode);
      return f.Open(folder, name, mode);
    };
    File f;
    // A FIFO with no writer would block a plain open forever.
    EXPECT_FALSE(open("fifo.mp3", File::Mode::Read, f));
    EXPECT_FALSE(open("fifo.mp3", File::Mode::ReadWrite, f));
    EXPECT_FALSE(open("folder.mp3", File::Mode::Read, f));
    EXPECT_FALSE(open("missing.mp3", File::Mode::Read, f));
    // /dev/null is a character device, and only regular files open.
    EXPECT_FALSE(in_folder ? f.Open(dev, "null", File::Mode::Read)
                           : f.Open("/dev/null", File::Mode::Read));
    // After all these refusals f holds nothing, so a failed Open leaves no handle behind.
    EXPECT_FALSE(f.IsOpen());
    ASSERT_TRUE(open("a.mp3", File::Mode::Read, f));
    char bytes[4] = {};
    // The file has only 3 bytes, so the 4-byte read comes back short and the zeroed last byte ends
    // the string for EXPECT_STREQ.
    EXPECT_EQ(f.ReadAt(0, bytes, sizeof bytes), 3);
    EXPECT_STREQ(bytes, "abc");
  }
  // A folder that is not open, or not a folder, opens nothing.
  platform::Folder closed;
  File f;
  EXPECT_FALSE(f.Open(closed, "a.mp3", File::Mode::Read));
  // A Folder fails to open on a file or on a missing name, and stays closed.
  EXPECT_FALSE(closed.Open(dir / "a.mp3"));
  EXPECT_FALSE(closed.Open(dir / "missing"));
  EXPECT_FALSE(closed.IsOpen());
}

TEST(PlatformFile, NamesWithAZeroByteAddressNothing) {
  TempDir dir;
  WriteFile(dir / "a", "x");
  // Cut at its zero byte the name would be that of the existing file "a".
  std::string name = dir / std::string("a\0b", 3);
  File f;
  EXPECT_FALSE(f.Open(name, File::Mode::Read));
  EXPECT_FALSE(platform::FileExists(name));
  EXPECT_FALSE(platform::DeleteFile(name));
  EXPECT_FALSE(platform::MoveFileNoReplace(name, dir / "c"));
  EXPECT_TRUE(platform::FileExists(dir / "a"));
}

TEST(PlatformFile, ReadsWritesAndTruncates) {
  TempDir dir;
  WriteFile(dir / "f", "0123456789");
  File f;
  ASSERT_TRUE(f.Open(dir / "f", File::Mode::ReadWrite));
  EXPECT_EQ(f.Size(), 10);
  char buf[8] = {};
  EXPECT_EQ(f.ReadAt(6, buf, sizeof buf), 4);  // short only at the end
  EXPECT_EQ(std::string(buf, 4), "6789");
  // Only 4 bytes lie past offset 6, so an exact read of 5 fails where ReadAt would return short.
  EXPECT_FALSE(f.ReadExactAt(6, buf, 5));
  EXPECT_TRUE(f.ReadExactAt(0, buf, 3));
  // Trace: "ab" over bytes 2 and 3 gives "01ab456789", Append makes it "01ab456789XY" (12 bytes),
  // and Truncate(11) drops the final "Y".
  EXPECT_TRUE(f.WriteAt(2, "ab", 2));
  EXPECT_TRUE(f.Append("XY", 2));
  EXPECT_TRUE(f.Truncate(11));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(ReadFile(dir / "f"), "01ab456789X");
}

TEST(PlatformFile, CreateNewNeverWritesThroughAnExistingName) {
  TempDir dir;
  WriteFile(dir / "victim", "keep");
  // tmp~ is a link to an existing file; an open that followed it would write into victim.
  ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "tmp~").c_str()), 0);
  File f;
  EXPECT_FALSE(f.CreateNew(dir / "tmp~"));
  EXPECT_FALSE(f.CreateNew(dir / "victim"));
  EXPECT_EQ(ReadFile(dir / "victim"), "keep");
  // The same File object still creates after its failed attempts.
  EXPECT_TRUE(f.CreateNew(dir / "fresh"));
}

TEST(PlatformFile, CopyFromAppendsTheRestOfTheSource) {
  TempDir dir;
  // Just over 3 MiB of a pattern from i * 7, so a byte copied from a wrong offset shows as a
  // mismatch.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteFile(dir / "src", big);
  File src, dst;
  ASSERT_TRUE(src.Open(dir / "src", File::Mode::Read));
  ASSERT_TRUE(dst.CreateNew(dir / "dst"));
  ASSERT_TRUE(dst.Append("HEAD", 4));
  // Copies from offset 5 to the end of the source.
  ASSERT_TRUE(dst.CopyFrom(src, 5));
  // A range that stops short of the end, and one whose end lies past it.
  ASSERT_TRUE(dst.CopyFrom(src, 1024 * 1024 + 3, 2 * 1024 * 1024 + 9));
  ASSERT_TRUE(dst.CopyFrom(src, big.size() - 2, big.size() + 100));
  ASSERT_TRUE(dst.Close());
  // The middle range [1 MiB + 3, 2 MiB + 9) is 1 MiB + 6 bytes long. The last range is cut to the
  // 2 bytes the source still has.
  EXPECT_EQ(ReadFile(dir / "dst"), "HEAD" + big.substr(5) +
                                       big.substr(1024 * 1024 + 3, 1024 * 1024 + 6) +
                                       big.substr(big.size() - 2));
}

TEST(PlatformFile, MoveNeverReplacesAFile) {
  TempDir dir;
  WriteFile(dir / "a", "A");
  WriteFile(dir / "b", "B");
  // Fails with EEXIST and leaves both files as they were.
  EXPECT_FALSE(platform::MoveFileNoReplace(dir / "a", dir / "b"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadFile(dir / "a"), "A");
  EXPECT_EQ(ReadFile(dir / "b"), "B");
  EXPECT_TRUE(platform::MoveFileNoReplace(dir / "a", dir / "c"));
  EXPECT_FALSE(platform::FileExists(dir / "a"));
  EXPECT_EQ(ReadFile(dir / "c"), "A");
}

TEST(PlatformFile, AttributesNoneGivesOwnerWrite) {
  TempDir dir;
  WriteFile(dir / "ro", "x");
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0444), 0);
  // 0444 becomes 0644: the owner write bit is added and the other bits are kept.
  EXPECT_TRUE(platform::SetFileAttributesNone(dir / "ro"));
  struct stat st;
  ASSERT_EQ(stat((dir / "ro").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_FALSE(platform::SetFileAttributesNone(dir / "missing"));

  // Through a link the file it points to changes, and the caller learns it was a link.
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0444), 0);
  ASSERT_EQ(symlink("ro", (dir / "link").c_str()), 0);
  bool is_link = false;
  EXPECT_TRUE(platform::SetFileAttributesNone(dir / "link", is_link));
  EXPECT_TRUE(is_link);
  ASSERT_EQ(stat((dir / "ro").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_TRUE(platform::SetFileAttributesNone(dir / "ro", is_link));
  EXPECT_FALSE(is_link);
  ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
  // A dangling link leads to nothing to change, so the call fails.
  EXPECT_FALSE(platform::SetFileAttributesNone(dir / "dangling", is_link));

  // An open file gains the permission through its handle.
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0440), 0);
  File f;
  ASSERT_TRUE(f.Open(dir / "ro", File::Mode::Read));
  // 0440 becomes 0640, set through the handle opened for reading.
  EXPECT_TRUE(f.GrantOwnerWrite());
  ASSERT_EQ(stat((dir / "ro").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(PlatformFile, IoErrorTexts) {
  // EACCES and EROFS share one text.
  EXPECT_EQ(platform::IoErrorMessage(EACCES), "File access denied");
  EXPECT_EQ(platform::IoErrorMessage(EROFS), "File access denied");
  EXPECT_EQ(platform::IoErrorMessage(ENAMETOOLONG), "Invalid filename");
  // A code with no text of its own is given as "I/O error" and its number.
  EXPECT_EQ(platform::IoErrorMessage(ENOSPC), "I/O error 28");
}
