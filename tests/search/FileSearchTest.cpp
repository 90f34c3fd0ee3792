/*
 * Tests TFileSearch, a walker set up through public fields and started with Walk. Walk lists the
 * root and, with IncludeSubfolder, every folder below it breadth first. It reports each folder
 * through OnChangeFolder and, through OnFileFound, each entry that passes the masks, excluded
 * masks, attribute options, date and size filters and the OnAcceptFile veto, then sends a
 * statistics record at the end. Walk returns false when a folder cannot be listed, and an invalid
 * mask raises with no statistics sent. Prepare and a Recorder set up each case.
 */
#include "search/FileSearch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "SearchTestTools.h"
#include "TestFiles.h"
#include "search/Masks.h"

using search_testing::MakeTree;
using search_testing::Recorder;
using testing_support::TempDir;
using Names = std::vector<std::string>;

namespace {

// A walker with every option on and the given masks, recording into `rec`.
void Prepare(TFileSearch& walker, Recorder& rec, const std::string& root, Names masks) {
  walker.IncludeSubfolder = true;
  // The mask list is moved in, so the caller's copy is not used afterwards.
  walker.FileNames = std::move(masks);
  walker.RootPath = root;
  rec.Attach(walker);
}

TEST(FileSearch, WalksBreadthFirstInListingOrder) {
  TempDir dir;
  const std::string r = dir / "R";
  MakeTree(dir.path(), {"R/", "R/a.mp3", "R/A/", "R/B/", "R/A/b.mp3", "R/A/C/", "R/B/d.mp3",
                        "R/A/C/c.mp3", "R/A/notes.txt"});
  // The root is tried with and without a trailing slash. Subfolders are joined without doubling
  // it, while the root is reported exactly as given.
  for (const std::string& root : {r, r + "/"}) {
    TFileSearch walker;
    Recorder rec;
    Prepare(walker, rec, root, {"*.mp3"});
    ASSERT_TRUE(walker.Walk());
    // A and B, the root's folders, come before A/C, their child: the walk goes breadth first.
    EXPECT_EQ(rec.folders, (Names{root, r + "/A", r + "/B", r + "/A/C"}));
    // notes.txt does not match "*.mp3" and is left out.
    EXPECT_EQ(rec.Names(), (Names{"a.mp3", "b.mp3", "d.mp3", "c.mp3"}));
    EXPECT_EQ(rec.FullNames(),
              (Names{r + "/a.mp3", r + "/A/b.mp3", r + "/B/d.mp3", r + "/A/C/c.mp3"}));
    ASSERT_TRUE(rec.stats);
    EXPECT_EQ(rec.stats->FilesFound, 4);
    // R, A, B and C each hold one reported file.
    EXPECT_EQ(rec.stats->FoldersWithFiles, 4);
    EXPECT_EQ(rec.stats->DirectoriesFound, 0);
    EXPECT_GE(rec.stats->ElapsedMilliseconds, 0);
  }
}

TEST(FileSearch, FoldersAreReportedByNameAndAlwaysEntered) {
  TempDir dir;
  MakeTree(dir.path(), {"Album/", "Live.mp3/", "Album/x.mp3", "Live.mp3/y.mp3", "README"});
  {
    TFileSearch walker;
    Recorder rec;
    Prepare(walker, rec, dir.path(), {"*.mp3"});
    ASSERT_TRUE(walker.Walk());
    // Live.mp3 is a folder whose name matches. Album does not match, yet x.mp3 inside it is found,
    // because folders are entered whatever the masks say.
    EXPECT_EQ(rec.Names(), (Names{"Live.mp3", "x.mp3", "y.mp3"}));
    // 0x10 marks a folder, and folders report size 0.
    EXPECT_EQ(rec.Find("Live.mp3")->Attr, 0x10);
    EXPECT_EQ(rec.Find("Live.mp3")->Size, 0);
    EXPECT_EQ(rec.stats->DirectoriesFound, 1);
    EXPECT_EQ(rec.stats->FilesFound, 2);
    EXPECT_EQ(rec.stats->FoldersWithFiles, 2);  // the root holds no reported file
  }
  {
    // "*.*" reports every folder, names without a dot included, but no file without a dot.
    TFileSearch walker;
    Recorder rec;
    Prepare(walker, rec, dir.path(), {"*.*"});
    ASSERT_TRUE(walker.Walk());
    EXPECT_EQ(rec.Names(), (Names{"Album", "Live.mp3", "x.mp3", "y.mp3"}));
  }
  {
    // With no masks nothing is reported, yet every folder is visited.
    TFileSearch walker;
    Recorder rec;
    Prepare(walker, rec, dir.path(), {});
    ASSERT_TRUE(walker.Walk());
    EXPECT_TRUE(rec.found.empty());
    // The root, Album and Live.mp3.
    EXPECT_EQ(rec.folders.size(), 3u);
  }
  {
    // Without IncludeSubfolder only the root is listed.
    TFileSearch walker;
    Recorder rec;
    Prepare(walker, rec, dir.path(), {"*"});
    walker.IncludeSubfolder = false;
    ASSERT_TRUE(walker.Walk());
    EXPECT_EQ(rec.folders, Names{dir.path()});
    // Only the root's three entries are listed, README included since it matches "*".
    EXPECT_EQ(rec.Names(), (Names{"Album", "Live.mp3", "README"}));
  }
}

TEST(FileSearch, AttributeOptionsWidenTheSelection) {
  TempDir dir;
  // plain and .hidden are regular files, while locked and folder are folders.
  MakeTree(dir.path(), {"plain", ".hidden", "locked/", "folder/"});
  // A FIFO is neither a regular file nor a folder.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  // Without write permission the folder counts as read-only.
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);

  struct Case {
    const char* what;
    bool read_only, hidden, system, directory, archive, any;
    Names expected;
  };
  // Each option adds the entries carrying its attribute. Archive takes regular files, hidden or
  // not, and any file takes every entry that is not a folder. System takes the FIFO, read-only
  // takes locked, and hidden takes the dot name. With every option off nothing passes.
  const Case cases[] = {
      {"archive only: no FIFO", false, false, false, false, true, false, {".hidden", "plain"}},
      {"any file, hidden off",
       false,
       false,
       false,
       false,
       false,
       true,
       {".hidden", "fifo", "plain"}},
      {"system only", false, false, true, false, false, false, {"fifo"}},
      {"read-only folder", true, false, false, false, false, false, {"locked"}},
      {"directories", false, false, false, true, false, false, {"folder", "locked"}},
      {"hidden", false, true, false, false, false, false, {".hidden"}},
      {"nothing", false, false, false, false, false, false, {}},
  };
  for (const Case& c : cases) {
    TFileSearch walker;
    Recorder rec;
    Prepare(walker, rec, dir.path(), {"*"});
    // Only the root is listed, so subfolder contents cannot mix into the names.
    walker.IncludeSubfolder = false;
    walker.LookForReadOnlyFile = c.read_only;
    walker.LookForHiddenFile = c.hidden;
    walker.LookForSystemFile = c.system;
    walker.LookForDirectory = c.directory;
    walker.LookForArchiveFile = c.archive;
    walker.LookForAnyFile = c.any;
    ASSERT_TRUE(walker.Walk());
    EXPECT_EQ(rec.Names(), c.expected) << c.what;
  }
}

// Sets the last access and last write times of `name` to local wall-clock times.
void SetTimes(const std::string& name, int access_days_ago, int write_days_ago, int hour) {
  // mktime moves a day of month below 1 into an earlier month, and a tm_isdst of -1 lets it choose
  // summer or winter time for that day.
  auto local = [hour](int days_ago) {
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    tm.tm_mday -= days_ago;
    tm.tm_hour = hour;
    tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return timespec{mktime(&tm), 0};
  };
  // utimensat takes the access time first and the modification time second.
  const struct timespec times[2] = {local(access_days_ago), local(write_days_ago)};
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

TEST(FileSearch, DateFilterComparesCalendarDays) {
  TempDir dir;
  MakeTree(dir.path(), {"today", "yesterday", "lastweek"});
  SetTimes(dir / "today", 10, 0, 0);  // written today at 0:00, read ten days ago
  // Written yesterday at 23:00 and read ten days ago.
  SetTimes(dir / "yesterday", 10, 1, 23);
  // Written a week ago at noon and read yesterday.
  SetTimes(dir / "lastweek", 1, 7, 12);
  const double today = platform::Today();

  struct Case {
    TDateFilterAccessKind access;
    TDateFilterKind kind;
    double first, second;
    Names expected;
  };
  // The first date is cut to its day: today + 15/24 means today, and today - 1 + 0.99 means
  // yesterday, so After leaves out yesterday's own file. Between includes both bounds, taking
  // lastweek at today - 7, and swaps nothing when the second date lies before the first. Opened
  // uses the access times, and Any lets either time fall on the day.
  const Case cases[] = {
      {dfakModifiedFiles, dfkSame, today + 15.0 / 24, today, {"today"}},
      {dfakModifiedFiles, dfkBefore, today + 15.0 / 24, today, {"lastweek", "yesterday"}},
      {dfakModifiedFiles, dfkAfter, today - 1 + 0.99, today, {"today"}},
      {dfakModifiedFiles, dfkBetween, today - 7, today - 1, {"lastweek", "yesterday"}},
      {dfakModifiedFiles, dfkBetween, today, today - 7, {}},  // second before first
      {dfakOpenedFiles, dfkSame, today - 1, today, {"lastweek"}},
      {dfakOpenedFiles, dfkBefore, today - 9, today, {"today", "yesterday"}},
      // The files were created just now, so every file was created or touched today.
      {dfakCreatedFiles, dfkSame, today, today, {"lastweek", "today", "yesterday"}},
      {dfakAnyFiles, dfkSame, today - 1, today, {"lastweek", "yesterday"}},
  };
  for (const Case& c : cases) {
    TFileSearch walker;
    Recorder rec;
    Prepare(walker, rec, dir.path(), {"*"});
    walker.FilterOnDate = true;
    walker.DateFilterFileAccess = c.access;
    walker.DateFilterKind = c.kind;
    walker.DateFilterFirstDate = c.first;
    walker.DateFilterSecondDate = c.second;
    ASSERT_TRUE(walker.Walk());
    EXPECT_EQ(rec.Names(), c.expected) << int(c.access) << "/" << int(c.kind);
    // The walk keeps the dates reduced to their day.
    EXPECT_EQ(walker.DateFilterFirstDate, std::trunc(c.first));
  }
}

TEST(FileSearch, SizeFilterComparesTheLow32Bits) {
  TempDir dir;
  MakeTree(dir.path(), {"empty", "folder/"});
  testing_support::WriteFile(dir / "ten", "0123456789");
  {
    // 3 GiB (sparse): its low 32 bits read as -1073741824.
    const int fd = open((dir / "huge").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);
    close(fd);
  }
  struct Case {
    TSizeFilterKind kind;
    std::int32_t size;
    Names expected;
  };
  // Smaller-or-equal to 0 takes the empty file, the folder at size 0 and huge at its negative
  // size. Bigger-or-equal to -1073741824 takes all four.
  const Case cases[] = {
      {sfkSmallerOrEqualTo, 0, {"empty", "folder", "huge"}},
      {sfkSmallerOrEqualTo, 10, {"empty", "folder", "huge", "ten"}},
      {sfkBiggerOrEqualTo, 10, {"ten"}},
      {sfkBiggerOrEqualTo, -1073741824, {"empty", "folder", "huge", "ten"}},
  };
  for (const Case& c : cases) {
    TFileSearch walker;
    Recorder rec;
    Prepare(walker, rec, dir.path(), {"*"});
    // The size filter is switched on with this case's kind and size.
    walker.SizeFilter = {true, c.kind, c.size};
    ASSERT_TRUE(walker.Walk());
    EXPECT_EQ(rec.Names(), c.expected) << int(c.kind) << " " << c.size;
    // huge is absent in the bigger-or-equal-to-10 row, so the check is skipped there.
    if (const TFileInformations* huge = rec.Find("huge")) {
      EXPECT_EQ(huge->Size, -1073741824);
    }
  }
}

TEST(FileSearch, WithoutStatusTheSameEntriesAreReportedAndFiltersStillWork) {
  TempDir dir;
  MakeTree(dir.path(), {".hidden", "folder/", "folder/inner"});
  testing_support::WriteFile(dir / "ten", "0123456789");
  testing_support::WriteFile(dir / "locked", "12345");
  // The file is read-only by its mode, yet still a regular file.
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0444), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  // A symbolic link to ten.
  ASSERT_EQ(symlink("ten", (dir / "link").c_str()), 0);

  auto walk = [&](bool report_status, auto&& adjust) {
    TFileSearch walker;
    Recorder rec;
    Prepare(walker, rec, dir.path(), {"*"});
    walker.ReportStatus = report_status;
    adjust(walker);
    EXPECT_TRUE(walker.Walk());
    return rec;
  };
  auto no_change = [](TFileSearch&) {};
  // Both walks must report the same entries and the same counts.
  const Recorder with = walk(true, no_change), without = walk(false, no_change);
  EXPECT_EQ(without.FullNames(), with.FullNames());
  EXPECT_EQ(without.stats->FilesFound, with.stats->FilesFound);
  EXPECT_EQ(without.stats->DirectoriesFound, with.stats->DirectoriesFound);

  // Regular files come without their status; the rest keep theirs.
  EXPECT_EQ(with.Find("ten")->Size, 10);
  EXPECT_EQ(without.Find("ten")->Size, 0);
  EXPECT_EQ(without.Find("ten")->Attr, 0x20);
  // The hidden bit 0x02 comes from the dot name alone. locked shows no read-only bit, because its
  // mode was never read.
  EXPECT_EQ(without.Find(".hidden")->Attr, 0x22);
  EXPECT_EQ(without.Find("locked")->Attr, 0x20);
  EXPECT_EQ(without.Find("ten")->LastWriteTime, TSystemTime{});
  // The link is not reported as a plain regular entry, so its target's status is read and gives
  // 10.
  EXPECT_EQ(without.Find("link")->Size, 10);
  EXPECT_EQ(without.Find("fifo")->Attr, 0x04);
  EXPECT_EQ(without.Find("folder")->Attr, 0x10);

  // A test that needs the status reads it.
  const Recorder sized = walk(false, [](TFileSearch& w) {
    w.SizeFilter = {true, sfkBiggerOrEqualTo, 6};
  });
  // The size filter makes the walk read regular files' status: ten passes with 10 bytes, and
  // locked, at 5, does not.
  EXPECT_EQ(sized.Names(), (Names{"link", "ten"}));
  EXPECT_EQ(sized.Find("ten")->Size, 10);
  const Recorder read_only = walk(false, [](TFileSearch& w) {
    w.LookForAnyFile = w.LookForArchiveFile = w.LookForDirectory = w.LookForHiddenFile = false;
    w.LookForSystemFile = false;
  });
  // With only the read-only option left, finding locked means its mode had to be read.
  EXPECT_EQ(read_only.Names(), Names{"locked"});
}

TEST(FileSearch, ExcludedMasksAndTheVetoKeepEntriesOut) {
  TempDir dir;
  MakeTree(dir.path(), {"A/", "B/", "a.mp3", "skip.mp3", "skipped/", "A/x.mp3", "B/vetoed.mp3",
                        "skipped/in.mp3"});
  TFileSearch walker;
  Recorder rec;
  Prepare(walker, rec, dir.path(), {"*.mp3", "B"});
  // Excluded entries are dropped before the veto, so skip.mp3 and skipped are never asked about.
  walker.ExcludedFiles = {"skip*"};
  std::vector<std::string> asked;
  walker.OnAcceptFile = [&](TFileInformations info) {
    asked.push_back(info.Name);
    return info.Name != "vetoed.mp3";
  };
  ASSERT_TRUE(walker.Walk());
  // Excluded and vetoed folders are entered all the same.
  EXPECT_EQ(asked, (Names{"a.mp3", "B", "x.mp3", "vetoed.mp3", "in.mp3"}));
  // The veto keeps only vetoed.mp3 out of the report.
  EXPECT_EQ(rec.Names(), (Names{"a.mp3", "B", "x.mp3", "in.mp3"}));
  // a.mp3, x.mp3 and in.mp3 are the files, and B is the one folder.
  EXPECT_EQ(rec.stats->FilesFound, 3);
  EXPECT_EQ(rec.stats->DirectoriesFound, 1);
  EXPECT_EQ(rec.stats->FoldersWithFiles, 3);  // B holds only a vetoed file
}

TEST(FileSearch, AFolderThatCannotBeListedEndsTheWalk) {
  TempDir dir;
  MakeTree(dir.path(), {"A/", "B/", "A/C/", "A/a.mp3", "B/b.mp3", "A/C/c.mp3"});
  TFileSearch walker;
  Recorder rec;
  Prepare(walker, rec, dir.path(), {"*.mp3"});
  // B disappears after it was queued and before it is listed.
  walker.OnChangeFolder = [&](std::string path) {
    if (path == dir / "A") std::filesystem::remove_all(dir / "B");
    rec.folders.push_back(path);
  };
  // Listing B fails, so the walk stops there and returns false, and the statistics are still sent.
  EXPECT_FALSE(walker.Walk());
  EXPECT_EQ(rec.folders, (Names{dir.path(), dir / "A", dir / "B"}));  // A/C is never visited
  EXPECT_EQ(rec.Names(), Names{"a.mp3"});
  ASSERT_TRUE(rec.stats);
  EXPECT_EQ(rec.stats->FilesFound, 1);

  const std::string file = dir / "A/a.mp3";
  // A missing root, a file, a file with a slash and an empty path all fail to list. The root is
  // still announced, and the statistics come with zero counts.
  for (const std::string& root : {dir / "missing", file, file + "/", std::string()}) {
    TFileSearch bad;
    Recorder bad_rec;
    Prepare(bad, bad_rec, root, {"*"});
    EXPECT_FALSE(bad.Walk()) << root;
    EXPECT_EQ(bad_rec.folders, Names{root});
    ASSERT_TRUE(bad_rec.stats);
    EXPECT_EQ(bad_rec.stats->FilesFound + bad_rec.stats->DirectoriesFound, 0);
  }
}

TEST(FileSearch, LinksAreFollowedButNoFolderIsEnteredTwice) {
  TempDir dir;
  MakeTree(dir.path(), {"A/", "B/", "A/a.mp3", "B/b.mp3"});
  // self, up and toB lead back to folders inside the tree, while ext leads outside it.
  ASSERT_EQ(symlink(".", (dir / "self").c_str()), 0);
  ASSERT_EQ(symlink("..", (dir / "A/up").c_str()), 0);
  ASSERT_EQ(symlink("../B", (dir / "A/toB").c_str()), 0);
  ASSERT_EQ(symlink("A/a.mp3", (dir / "link.mp3").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "dangling.mp3").c_str()), 0);
  TempDir outside;
  MakeTree(outside.path(), {"e.mp3"});
  ASSERT_EQ(symlink(outside.path().c_str(), (dir / "B/ext").c_str()), 0);
  TFileSearch walker;
  Recorder rec;
  Prepare(walker, rec, dir.path(), {"*.mp3"});
  ASSERT_TRUE(walker.Walk());
  // ext is entered under the link's own path. self, A/up and A/toB are not entered, because their
  // targets were visited already.
  EXPECT_EQ(rec.folders, (Names{dir.path(), dir / "A", dir / "B", dir / "B/ext"}));
  // The root's entries come before those of subfolders, and the dangling link is reported too.
  EXPECT_EQ(rec.FullNames(), (Names{dir / "dangling.mp3", dir / "link.mp3", dir / "A/a.mp3",
                                    dir / "B/b.mp3", dir / "B/ext/e.mp3"}));
  EXPECT_EQ(rec.Find("link.mp3")->Attr, 0x20);
  // The dangling link has no target status, so no attribute bit is set, while link.mp3 shows its
  // target's 0x20.
  EXPECT_EQ(rec.Find("dangling.mp3")->Attr, 0);
}

TEST(FileSearch, InvalidMasksRaiseWhenANameReachesThem) {
  TempDir dir;
  MakeTree(dir.path(), {"sub/", "sub/x.txt", "a.mp3"});
  for (bool excluded : {false, true}) {
    TFileSearch walker;
    Recorder rec;
    Prepare(walker, rec, dir.path(), {"*.mp3"});
    if (excluded) {
      walker.ExcludedFiles = {"[]"};
    } else {
      walker.FileNames.push_back("[]");
    }
    // a.mp3 matches "*.mp3" first, and "[]" is only reached by a later name, or at once when
    // it is an excluded mask.
    try {
      walker.Walk();
      ADD_FAILURE() << "no exception";
    } catch (const EMaskException& e) {
      EXPECT_STREQ(e.what(), "'[]' is an invalid mask at (2)");
    }
    // With the excluded mask nothing is reported. Otherwise a.mp3 is reported before a later name
    // raises.
    EXPECT_EQ(rec.Names(), excluded ? Names{} : Names{"a.mp3"});
    // No statistics are sent after an exception.
    EXPECT_FALSE(rec.stats);
  }
  // An empty tree never reaches the mask.
  TempDir empty;
  TFileSearch walker;
  walker.FileNames = {"[]"};
  walker.RootPath = empty.path();
  // There are no entries, so no name ever reaches the invalid mask.
  EXPECT_TRUE(walker.Walk());
}

TEST(FileSearch, NamesAreReportedByteForByte) {
  TempDir dir;
  // Names with a leading dash, a newline, bytes that are not valid UTF-8, and spaces at both ends.
  const Names odd = {"-rf.mp3", "new\nline.mp3", "\xff\xfe.mp3", " spaced .mp3"};
  // The folder name is also made of bytes that are not valid UTF-8.
  MakeTree(dir.path(), {"\xe9t\xe9/"});
  for (const std::string& name : odd) MakeTree(dir.path(), {"\xe9t\xe9/" + name});
  TFileSearch walker;
  Recorder rec;
  Prepare(walker, rec, dir.path(), {"*.mp3"});
  ASSERT_TRUE(walker.Walk());
  EXPECT_EQ(rec.Names(), (Names{" spaced .mp3", "-rf.mp3", "new\nline.mp3", "\xff\xfe.mp3"}));
  // Path is the folder with a trailing slash, kept byte for byte.
  for (const TFileInformations& f : rec.found) EXPECT_EQ(f.Path, dir / "\xe9t\xe9/");
}

}  // namespace
