/*
 * Exercises TEasyFileSearch, a component that keeps search settings, masks and handlers and hands
 * them to a walk on each RunSearch call, while a Recorder attached to its events gathers the
 * results. The cases cover the defaults of a new component and the one-byte option sets. They also
 * cover searching the current folder, how lists are copied, the lead-byte test reaching the masks,
 * settings changed between runs, handlers replaced during a run, exceptions leaving RunSearch, and
 * repeated runs.
 */
#include "search/EasyFileSearch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "SearchTestTools.h"
#include "TestFiles.h"
#include "platform/CodePage.h"
#include "search/Masks.h"

using search_testing::MakeTree;
using search_testing::Recorder;
using testing_support::TempDir;
using Names = std::vector<std::string>;

namespace {

TEST(EasyFileSearch, NewComponentDefaults) {
  const double before = platform::Today();
  TEasyFileSearch search;
  // The day of construction at 0:00 (either side of a midnight passing during the test).
  const double today = search.DateFilterFirstDate() == before ? before : platform::Today();
  EXPECT_EQ(search.Version(), "TEasyFileSearch v1.02");
  search.SetVersion("something else");
  // SetVersion is accepted but leaves the reported version unchanged.
  EXPECT_EQ(search.Version(), "TEasyFileSearch v1.02");
  // 127 is the seven low bits, so every option is on.
  EXPECT_EQ(search.SearchOptions().Bits(), 127);
  EXPECT_TRUE(search.FilterKind().Empty());
  EXPECT_EQ(search.DateFilterFileAccess(), dfakAnyFiles);
  EXPECT_EQ(search.DateFilterKind(), dfkSame);
  EXPECT_EQ(search.DateFilterFirstDate(), today);
  EXPECT_EQ(search.DateFilterSecondDate(), today);
  EXPECT_EQ(search.SizeFilterKind(), sfkSmallerOrEqualTo);
  EXPECT_EQ(search.SizeFilterSize(), 0);
  EXPECT_TRUE(search.ExcludedFiles().empty());
  EXPECT_EQ(search.FileNames(), Names{"*.*"});
  EXPECT_EQ(search.RootPath(), "./");
  EXPECT_FALSE(search.OnFileFound());
  EXPECT_FALSE(search.OnAcceptFile());
  EXPECT_FALSE(search.OnChangeFolder());
  EXPECT_FALSE(search.OnStatistics());
}

TEST(EasyFileSearch, OptionSetsAreBitsOfOneByte) {
  EXPECT_EQ(TOptions::All().Bits(), 127);
  // Two options give 0x41, bits 0 and 6, so each option owns a single bit.
  EXPECT_EQ((TOptions{okIncludeSubfolder, okLookForAnyFile}).Bits(), 0x41);
  // Only seven bits exist, so 0xff loses its top bit and equals All.
  EXPECT_EQ(TOptions::FromBits(0xff), TOptions::All());
  TFilter filter{fkFilterOnSize};
  EXPECT_EQ(filter.Bits(), 2);
  EXPECT_TRUE(filter.Contains(fkFilterOnSize));
  EXPECT_FALSE(filter.Contains(fkFilterOnDate));
  // Exclude returns the set without that element, which leaves it empty here.
  EXPECT_TRUE(filter.Exclude(fkFilterOnSize).Empty());
}

TEST(EasyFileSearch, RunsOverTheDefaultRootTheCurrentFolder) {
  TempDir dir;
  MakeTree(dir.path(), {"a.mp3", "sub/", "sub/b.mp3"});
  char cwd[PATH_MAX];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  // The working directory is shared by the whole process, so it is restored right after the run,
  // before any check can end the test early.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  TEasyFileSearch search;
  Recorder rec;
  rec.Attach(search);
  search.FileNames() = {"*.mp3"};
  const bool ok = search.RunSearch();
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(ok);
  // Subfolders are joined onto the root as it was given, so "./" becomes "./sub" without a doubled
  // slash.
  EXPECT_EQ(rec.folders, (Names{"./", "./sub"}));
  EXPECT_EQ(rec.FullNames(), (Names{"./a.mp3", "./sub/b.mp3"}));
}

TEST(EasyFileSearch, ListsAreCopiedInAndOwnedByTheComponent) {
  TempDir dir;
  MakeTree(dir.path(), {"a.mp3", "b.txt", "c.mp3"});
  TEasyFileSearch search;
  Recorder rec;
  rec.Attach(search);
  search.SetRootPath(dir.path());
  Names masks = {"*.txt"};
  search.SetFileNames(masks);
  // SetFileNames took a copy, so this later change is not seen.
  masks.push_back("*.mp3");                 // does not reach the component
  search.SetFileNames(search.FileNames());  // writing a list onto itself keeps it
  ASSERT_TRUE(search.RunSearch());
  EXPECT_EQ(rec.Names(), Names{"b.txt"});

  // FileNames() returns the component's own list, so editing it changes the next run.
  search.FileNames().clear();  // the component's own list, changed in place
  search.FileNames().push_back("*.mp3");
  search.SetExcludedFiles({"c*"});
  rec = {};
  rec.Attach(search);
  ASSERT_TRUE(search.RunSearch());
  // b.txt no longer matches, and c.mp3 is excluded by "c*".
  EXPECT_EQ(rec.Names(), Names{"a.mp3"});
}

TEST(EasyFileSearch, TheLeadByteTestReachesTheMasks) {
  // Under Shift_JIS "\x81\x82" is one character: after the star, the pair "\x82a" is not found
  // inside it. Without the test every byte is a character of its own.
  TempDir dir;
  MakeTree(dir.path(), {"\x81\x82"
                        "a",
                        "x\x82"
                        "a"});
  TEasyFileSearch search;
  search.SetRootPath(dir.path());
  search.SetFileNames(
      {"*\x82"
       "a"});
  for (const bool shiftJis : {false, true}) {
    // Code page 932 marks 0x81 as a lead byte, while the platform test treats it as a character of
    // its own here, since both names then match.
    search.SetLeadByteTest(shiftJis ? platform::TCodePage::Find("932")->LeadBytes()
                                    : platform::IsLeadByte);
    Recorder rec;
    rec.Attach(search);
    ASSERT_TRUE(search.RunSearch());
    // Sorted so the check does not depend on listing order.
    std::sort(rec.found.begin(), rec.found.end(),
              [](const auto& a, const auto& b) { return a.Name < b.Name; });
    const Names expected =
        shiftJis ? Names{"x\x82" "a"} : Names{"x\x82" "a", "\x81\x82" "a"};
    EXPECT_EQ(rec.Names(), expected);
  }
}

TEST(EasyFileSearch, SettingsReachTheWalkerOnEveryRun) {
  TempDir dir;
  MakeTree(dir.path(), {"empty.mp3", "sub/", "sub/deep.mp3"});
  testing_support::WriteFile(dir / "full.mp3", "123");
  TEasyFileSearch search;
  search.SetRootPath(dir.path());
  search.SetFileNames({"*.mp3"});
  search.SetSizeFilterKind(sfkBiggerOrEqualTo);
  search.SetSizeFilterSize(1);
  // Files made today are never before today, so any run that applies the date filter passes
  // nothing.
  search.SetDateFilterKind(dfkBefore);  // before today: nothing would pass

  struct Case {
    const char* what;
    TOptions options;
    TFilter filter;
    Names expected;
  };
  // Only full.mp3 reaches one byte, and deep.mp3 lies in sub. The options without file kinds want
  // only folders, and no folder name matches "*.mp3". The last row shows that nothing lingers from
  // the earlier rows.
  const Case cases[] = {
      {"no filter applies", TOptions::All(), {}, {"empty.mp3", "full.mp3", "deep.mp3"}},
      {"size filter only", TOptions::All(), {fkFilterOnSize}, {"full.mp3"}},
      {"date filter", TOptions::All(), {fkFilterOnDate}, {}},
      {"no subfolders", TOptions::All().Exclude(okIncludeSubfolder), {}, {"empty.mp3", "full.mp3"}},
      {"no files wanted", TOptions{okIncludeSubfolder, okLookForDirectory}, {}, {}},
      {"back to all", TOptions::All(), {}, {"empty.mp3", "full.mp3", "deep.mp3"}},
  };
  // One component serves every case, so each run has to read the settings anew.
  for (const Case& c : cases) {
    Recorder rec;
    rec.Attach(search);
    search.SetSearchOptions(c.options);
    search.SetFilterKind(c.filter);
    ASSERT_TRUE(search.RunSearch()) << c.what;
    EXPECT_EQ(rec.Names(), c.expected) << c.what;
    ASSERT_TRUE(rec.stats) << c.what;
    EXPECT_EQ(rec.stats->FilesFound, static_cast<int>(c.expected.size())) << c.what;
  }
}

TEST(EasyFileSearch, EventsAreForwardedAsTheyAreSetDuringTheRun) {
  TempDir dir;
  MakeTree(dir.path(), {"a.mp3", "b.mp3", "c.mp3"});
  TEasyFileSearch search;
  search.SetRootPath(dir.path());
  // No handlers at all: the run still works, and an unset veto accepts everything.
  ASSERT_TRUE(search.RunSearch());

  Names seen;
  Names accepted;
  // The handler gets its record by value.
  search.SetOnAcceptFile([&](TFileInformations f) {
    accepted.push_back(f.Name);
    f.Name = "changed";  // a copy: the walker's record stays as it was
    return true;
  });
  search.SetOnFileFound([&](TFileInformations f) {
    seen.push_back(f.Name);
    // A handler that replaces itself: the new one takes over from the next entry.
    search.SetOnFileFound([&](TFileInformations g) { seen.push_back("new " + g.Name); });
    // Once the veto is cleared, later files are accepted without asking, so only a.mp3 is asked
    // about.
    search.SetOnAcceptFile(nullptr);
  });
  ASSERT_TRUE(search.RunSearch());
  EXPECT_EQ(accepted, Names{"a.mp3"});
  EXPECT_EQ(seen, (Names{"a.mp3", "new b.mp3", "new c.mp3"}));
}

TEST(EasyFileSearch, AnInvalidMaskPassesThroughRunSearch) {
  TempDir dir;
  MakeTree(dir.path(), {"a.mp3", "sub/", "sub/b.mp3"});
  TEasyFileSearch search;
  Recorder rec;
  rec.Attach(search);
  search.SetRootPath(dir.path());
  search.SetFileNames({"[a-"});
  EXPECT_THROW(search.RunSearch(), EMaskException);
  // The root was announced before the mask raised. No file and no statistics were sent, because
  // the walk never finished.
  EXPECT_EQ(rec.folders, Names{dir.path()});
  EXPECT_TRUE(rec.found.empty());
  EXPECT_FALSE(rec.stats);
  // So does whatever a handler throws.
  search.SetFileNames({"*"});
  search.SetOnFileFound([](TFileInformations) { throw std::runtime_error("stop"); });
  EXPECT_THROW(search.RunSearch(), std::runtime_error);
}

TEST(EasyFileSearch, RepeatedRunsReportTheSame) {
  TempDir dir;
  MakeTree(dir.path(), {"x/", "y/", "x/1.mp3", "x/2.mp3", "y/3.mp3", "y/z/", "y/z/4.mp3"});
  TEasyFileSearch search;
  search.SetRootPath(dir.path());
  search.SetFileNames({"*.mp3"});
  Recorder first, second;
  first.Attach(search);
  ASSERT_TRUE(search.RunSearch());
  second.Attach(search);
  ASSERT_TRUE(search.RunSearch());
  EXPECT_EQ(first.FullNames(), second.FullNames());
  EXPECT_EQ(first.folders, second.folders);
  EXPECT_EQ(first.stats->FilesFound, 4);
  EXPECT_EQ(second.stats->FilesFound, 4);
  // x, y and y/z hold the four files, and the root holds none.
  EXPECT_EQ(second.stats->FoldersWithFiles, 3);
}

}  // namespace
