/*
 * Checks DirectoryListing against real entries made in a fresh TempDir. Read fills the listing in
 * a fixed order, Name, Type and Status find entries by index, and Id names the listed folder
 * itself. The helpers turn names into indexes so each test can ask about an entry by its name.
 * Status is checked after the disk changes, which shows it is taken when asked and not stored by
 * Read. Failed reads are checked for the errno they leave and for an emptied listing.
 */
#include "platform/Directory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "TestFiles.h"

using platform::DirectoryListing;
using platform::EntryStatus;
using platform::EntryType;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::vector<std::string> Names(const DirectoryListing& listing) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < listing.Count(); ++i) names.emplace_back(listing.Name(i));
  return names;
}

// Searches linearly. On a miss it records a failure but returns 0 so the test goes on, and the
// later checks then look at whatever entry sits first.
std::size_t IndexOf(const DirectoryListing& listing, const std::string& name) {
  for (std::size_t i = 0; i < listing.Count(); ++i) {
    if (listing.Name(i) == name) return i;
  }
  ADD_FAILURE() << name << " not listed";
  return 0;
}

// EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions returning void.
// A failed Status leaves the default EntryStatus.
EntryStatus StatusOf(const DirectoryListing& listing, const std::string& name) {
  EntryStatus status;
  EXPECT_TRUE(listing.Status(IndexOf(listing, name), status)) << name;
  return status;
}

}  // namespace

TEST(PlatformDirectory, ListsByNameWithAsciiLettersFolded) {
  TempDir dir;
  for (const char* name :
       {"_x", "Zeta", "alpha", "Alpha", "beta", "a", "ab", "[x", "a\nb", "\xff"}) {
    WriteFile(dir / name, "");
  }
  DirectoryListing listing;
  ASSERT_TRUE(listing.Read(dir.path()));
  // The order compares bytes with ASCII letters folded to upper case, with ties broken by raw
  // bytes. "." (0x2E) and ".." come first. "a\nb" precedes "ab" as 0x0A is below 'B', and "Alpha"
  // precedes "alpha". "[x" (0x5B) and "_x" (0x5F) follow "Zeta" because they lie above 'Z', and
  // "\xff" ends the list, bytes comparing as unsigned.
  const std::vector<std::string> expected = {".",     "..",   "a",    "a\nb", "ab", "Alpha",
                                             "alpha", "beta", "Zeta", "[x",   "_x", "\xff"};
  EXPECT_EQ(Names(listing), expected);
  // Reading again (with a trailing "/") gives the same, nothing left from the first read.
  ASSERT_TRUE(listing.Read(dir.path() + "/"));
  EXPECT_EQ(Names(listing), expected);
}

TEST(PlatformDirectory, EntriesCarryAttributesAndSizes) {
  TempDir dir;
  WriteFile(dir / "song.mp3", "12345");
  WriteFile(dir / ".hidden", "");
  WriteFile(dir / "locked", "");
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0444), 0);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("song.mp3", (dir / "file-link").c_str()), 0);
  ASSERT_EQ(symlink("folder", (dir / "folder-link").c_str()), 0);
  ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);

  DirectoryListing listing;
  ASSERT_TRUE(listing.Read(dir.path()));
  struct Expected {
    const char* name;
    EntryType type;
    std::uint32_t attr;
    std::int64_t size;
  };
  // Against song.mp3's 0x20, a leading dot adds 0x02 and a mode without write bits adds 0x01. A
  // dangling link has no target to take bits or a size from, so it reports the link itself: 7
  // bytes, the length of the text "missing".
  const Expected cases[] = {
      {"song.mp3", EntryType::Regular, 0x20, 5},
      {".hidden", EntryType::Regular, 0x22, 0},
      {"locked", EntryType::Regular, 0x21, 0},
      {"folder", EntryType::Directory, 0x10, 0},
      {"fifo", EntryType::Special, 0x04, 0},
      {"file-link", EntryType::Link, 0x20, 5},  // links are followed
      {"folder-link", EntryType::Link, 0x10, 0},
      {"dangling", EntryType::Link, 0x00, 7},  // the link itself: its size is its text
      {".", EntryType::Directory, 0x12, 0},
  };
  for (const Expected& c : cases) {
    const EntryStatus status = StatusOf(listing, c.name);
    EXPECT_EQ(listing.Type(IndexOf(listing, c.name)), c.type) << c.name;
    EXPECT_EQ(status.Attr, c.attr) << c.name;
    EXPECT_EQ(status.Size, c.size) << c.name;
  }
  // A link to a folder has that folder's Id, as its status is taken through the link.
  EXPECT_EQ(StatusOf(listing, "folder-link").Id, StatusOf(listing, "folder").Id);
  // "." is the listed folder itself, so its Id is the listing's; ".." is the TempDir's parent, a
  // different folder.
  EXPECT_EQ(StatusOf(listing, ".").Id, listing.Id());
  EXPECT_NE(StatusOf(listing, "..").Id, listing.Id());
}

TEST(PlatformDirectory, TimesAreLocalCalendarTimes) {
  TempDir dir;
  WriteFile(dir / "f", "");
  const struct timespec times[2] = {{1121342400, 250'000'000}, {1000000000, 999'000'000}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "f").c_str(), times, 0), 0);
  DirectoryListing listing;
  ASSERT_TRUE(listing.Read(dir.path()));
  const EntryStatus status = StatusOf(listing, "f");
  EXPECT_EQ(status.LastAccessTime, platform::LocalSystemTime(1121342400, 250'000'000));
  EXPECT_EQ(status.LastWriteTime, platform::LocalSystemTime(1000000000, 999'000'000));
  // Creation is the birth time where kept (just now), else the write time.
  const platform::TSystemTime& created = status.CreationTime;
  // A birth time is recent, so a creation date no older than yesterday counts as one; allowing
  // yesterday keeps a run that crosses midnight passing.
  const bool is_birth =
      platform::EncodeDate(created.Year, created.Month, created.Day) >= platform::Today() - 1;
  EXPECT_TRUE(is_birth || created == status.LastWriteTime);
}

TEST(PlatformDirectory, FailsForWhatCannotBeListed) {
  TempDir dir;
  WriteFile(dir / "file", "");
  DirectoryListing listing;
  ASSERT_TRUE(listing.Read(dir.path()));
  const std::pair<std::string, int> cases[] = {
      {dir / "missing", ENOENT}, {dir / "file", ENOTDIR}, {dir / "file/", ENOTDIR}, {"", ENOENT}};
  for (const auto& [path, err] : cases) {
    // Cleared so the check sees only what Read set. The trailing "/" after a file gives ENOTDIR
    // like the plain name, and "" gives ENOENT.
    errno = 0;
    EXPECT_FALSE(listing.Read(path)) << path;
    EXPECT_EQ(errno, err) << path;
    // A failed Read also drops the entries left by the earlier successful one.
    EXPECT_EQ(listing.Count(), 0u) << path;
  }
}

TEST(PlatformDirectory, AnEntryGoneSinceTheListingHasNoStatus) {
  TempDir dir;
  WriteFile(dir / "gone", "");
  DirectoryListing listing;
  ASSERT_TRUE(listing.Read(dir.path()));
  // Removed after Read, so Status fails with ENOENT even though the name is still listed.
  ASSERT_EQ(unlink((dir / "gone").c_str()), 0);
  EntryStatus status;
  errno = 0;
  EXPECT_FALSE(listing.Status(IndexOf(listing, "gone"), status));
  EXPECT_EQ(errno, ENOENT);
}
