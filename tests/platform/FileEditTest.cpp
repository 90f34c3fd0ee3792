#include "platform/FileEdit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "TestFiles.h"

using platform::TEditWrite;
using platform::TFileEdit;
using platform::TSync;
using testing_support::FolderNames;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// An edit of `name` planned on what it holds now: bytes [offset, offset + old) become `with`.
TFileEdit Planned(const std::string& name, std::int64_t offset, std::size_t old,
                  const std::string& with) {
  TFileEdit edit;
  edit.name = name;
  platform::File file;
  EXPECT_TRUE(file.Open(name, platform::File::Mode::Read));
  edit.before = file.IdentityAtOpen();
  edit.offset = offset;
  edit.old = ReadFile(name).substr(static_cast<std::size_t>(offset), old);
  edit.replacement = with;
  return edit;
}

}  // namespace

// Each kind of edit: in place over the region, in place at the tail (the size changes), and a
// rewrite (same inode or not tells which ran).
TEST(FileEdit, InPlaceOrRewriteByTheRegion) {
  const struct {
    const char* what;
    std::int64_t offset;
    std::size_t old;
    std::string with, result;
    bool inPlace;
  } cases[] = {
      {"same length", 2, 3, "XYZ", "abXYZfghij", true},
      {"tail grows", 8, 2, "IJKL", "abcdefghIJKL", true},
      {"tail cut", 7, 3, "", "abcdefg", true},
      {"middle grows", 2, 1, "XYZ", "abXYZdefghij", false},
      {"nothing changes", 4, 2, "ef", "abcdefghij", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, "abcdefghij");
    struct stat before {};
    ASSERT_EQ(stat(name.c_str(), &before), 0);
    const TFileEdit edit = Planned(name, c.offset, c.old, c.with);
    EXPECT_EQ(edit.InPlace(), c.inPlace);
    ASSERT_TRUE(TEditWrite(edit).Run(TSync::Now));
    EXPECT_EQ(ReadFile(name), c.result);
    struct stat after {};
    ASSERT_EQ(stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);
    EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"a.mp3"});
  }
}

// A file changed after its edit was planned (another program wrote it) is not written: a region
// read before is never written back over newer bytes.
TEST(FileEdit, AFileChangedSinceThePlanIsNotWritten) {
  for (const std::string with : {"XYZ", "XYZW"}) {  // in place, rewrite
    SCOPED_TRACE(with);
    TempDir dir;
    const std::string name = dir / "a.mp3";
    WriteFile(name, "abcdefghij");
    const TFileEdit edit = Planned(name, 2, 3, with);
    WriteFile(name, "another program's bytes");
    errno = 0;
    EXPECT_FALSE(TEditWrite(edit).Run(TSync::Now));
    EXPECT_EQ(errno, ESTALE);
    EXPECT_EQ(ReadFile(name), "another program's bytes");
    EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"a.mp3"});
  }
}

// A rewrite run for a batch stops before its rename: the file is as it was, the temporary file
// named beforehand holds the new bytes, and Finish puts it in place.
TEST(FileEdit, ARewriteForABatchWaitsForFinish) {
  TempDir dir;
  const std::string name = dir / "a.mp3";
  WriteFile(name, "abcdefghij");
  const TFileEdit edit = Planned(name, 0, 2, "NEW");
  TEditWrite write(edit);
  const std::string temporary = write.TemporaryName();
  ASSERT_FALSE(temporary.empty());
  ASSERT_TRUE(write.Run(TSync::Later));
  EXPECT_EQ(ReadFile(name), "abcdefghij");
  EXPECT_EQ(ReadFile(temporary), "NEWcdefghij");
  ASSERT_TRUE(write.Finish());
  EXPECT_EQ(ReadFile(name), "NEWcdefghij");
  EXPECT_EQ(FolderNames(dir.path()), std::set<std::string>{"a.mp3"});
}
