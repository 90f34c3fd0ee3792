// The batch journal end to end: a write killed at each step of its protocol leaves every file
// whole, and the next start of the program takes the batch back; a batch whose journal cannot be
// written touches nothing; a file its user may not write is not written, and said so. Undo: each
// batch command taken back to the tree it found, a file changed since left and named, an undo
// cut short taken back and run again, a damaged journal refused, one batch at a time.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "BatchFixtures.h"
#include "CliRun.h"
#include "ScopedMount.h"
#include "TagBytes.h"
#include "TestFiles.h"

using testing_support::CliResult;
using testing_support::ReadFile;
using testing_support::RunCli;
using testing_support::TempDir;
using testing_support::ToneAudio;
using testing_support::WriteFile;

namespace {

// name -> bytes, every file and folder under a folder
using Snapshot = std::map<std::string, std::string>;
constexpr char kFolder[] = "<folder>";  // what a snapshot holds for a folder

Snapshot Take(const std::string& root) {
  Snapshot files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    files[e.path().string()] = e.is_regular_file() ? ReadFile(e.path().string()) : kFolder;
  return files;
}

// `tag` (a whole ID3v2 tag) with `padding` zero bytes more, its header counting them.
std::string WithPadding(std::string tag, std::uint32_t padding) {
  std::uint32_t size = 0;
  for (int i = 6; i < 10; ++i) size = size << 7 | (static_cast<unsigned char>(tag[i]) & 0x7F);
  size += padding;
  for (int i = 9; i >= 6; --i, size >>= 7) tag[i] = static_cast<char>(size & 0x7F);
  return tag + std::string(padding, '\0');
}

// The journals left in `folder`, sorted; the lock file beside them is not one.
std::vector<std::string> Journals(const std::string& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename() != "lock") names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(Root().c_str(), 0777), 0);
    // Each edit kind: a tag with room (in place), a tag without (rewritten, its trailer written
    // in place), no tags at all (a new tag, a trailer appended at the end).
    using testing_support::ID3v23Tag;
    WriteFile(Root() + "/a room.mp3",
              WithPadding(ID3v23Tag({{"TIT2", "Old A"}, {"TPE1", "Art"}}), 64) + ToneAudio() +
                  testing_support::ID3v1Trailer("Old A", "Art", "", "", "", 0, 255));
    WriteFile(Root() + "/b full.mp3",
              ID3v23Tag({{"TIT2", "B"}}) + ToneAudio() +
                  testing_support::ID3v1Trailer("B", "", "", "", "", 0, 255));
    WriteFile(Root() + "/c bare.mp3", ToneAudio());
    // One file in a subfolder: the copy methods into the folder itself pass over its own files.
    ASSERT_EQ(mkdir((Root() + "/deep").c_str(), 0777), 0);
    WriteFile(Root() + "/deep/d.mp3", ID3v23Tag({{"TIT2", "D"}, {"TPE1", "Deep"}}) + ToneAudio());
    setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
    before_ = Take(Root());
    rows_ = dir_ / "rows.tsv";
    WriteFile(rows_, Titled(Run({"scan", Root()}).out, "A new title"));
  }
  void TearDown() override {
    unsetenv("TESSALINE_CRASH_AT");
    setenv("XDG_STATE_HOME", TESSALINE_TEST_STATE_DIR, 1);
  }

  std::string Root() const { return dir_ / "music"; }
  std::string Folder() const { return state_ / "tessaline"; }
  CliResult Run(std::vector<std::string> args, std::vector<std::string> prefix = {}) {
    return RunCli(std::move(args), scratch_, std::move(prefix));
  }

  // A scan's rows with every title set to `title`.
  static std::string Titled(const std::string& rows, const std::string& title) {
    std::istringstream in(rows);
    std::string out, line;
    for (bool header = true; std::getline(in, line); header = false) {
      if (!header) {
        const std::size_t from = line.find('\t', line.find('\t') + 1) + 1;
        line.replace(from, line.find('\t', from) - from, title);
      }
      out += line + "\n";
    }
    return out;
  }

  TempDir dir_, scratch_, state_;
  Snapshot before_;
  std::string rows_;
};

TEST_F(JournalTest, AWriteKilledAtAnyStepIsTakenBackWholeAtTheNextStart) {
  // "#2": the second time the step is reached. "torn#2" tears the trailer of the file with room,
  // written in the same queue as its ID3v2 tag; "written#2" and "renamed#2" cut the queue of the
  // trailers planned once the rewritten files were in place. Everything is taken back.
  for (const char* step :
       {"journaled", "torn", "written", "synced", "renamed", "written#2", "torn#2", "renamed#2"}) {
    SCOPED_TRACE(step);
    for (const auto& [name, bytes] : before_)
      if (bytes != kFolder) WriteFile(name, bytes);
    setenv("TESSALINE_CRASH_AT", step, 1);
    const CliResult killed = Run({"write", rows_, "--v1", "--v2"});
    unsetenv("TESSALINE_CRASH_AT");
    EXPECT_EQ(killed.status, 86);
    EXPECT_EQ(Journals(Folder()).size(), 1u);

    const CliResult next = Run({"scan", Root()});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(Take(Root()), before_);  // no temporary file left either
    EXPECT_EQ(Journals(Folder()), std::vector<std::string>{});
    if (std::string(step) != "journaled") {
      EXPECT_NE(next.err.find("A batch cut short was taken back"), std::string::npos) << next.err;
    }
  }

  // Not killed: the batch stays, its journal is kept as ended (for an undo), the next start
  // finds nothing to do.
  const CliResult written = Run({"write", rows_, "--v1", "--v2"});
  EXPECT_EQ(written.status, 0) << written.err;
  ASSERT_EQ(Journals(Folder()).size(), 1u);
  EXPECT_TRUE(EndsWith(Journals(Folder())[0], ".done"));
  const CliResult next = Run({"scan", Root()});
  EXPECT_EQ(next.err, "");
  EXPECT_EQ(next.out, Titled(next.out, "A new title"));
}

TEST_F(JournalTest, AFileChangedAfterTheCrashIsLeftAndNamed) {
  setenv("TESSALINE_CRASH_AT", "renamed", 1);
  EXPECT_EQ(Run({"write", rows_, "--v2"}).status, 86);
  unsetenv("TESSALINE_CRASH_AT");
  const std::string changed = Root() + "/a room.mp3";
  WriteFile(changed, "another program's bytes");
  const CliResult next = Run({"scan", Root()});
  EXPECT_NE(next.err.find(changed + ": changed since the batch that was cut short; left as it is."),
            std::string::npos)
      << next.err;
  EXPECT_EQ(ReadFile(changed), "another program's bytes");
  EXPECT_EQ(ReadFile(Root() + "/b full.mp3"), before_[Root() + "/b full.mp3"]);
  EXPECT_EQ(ReadFile(Root() + "/c bare.mp3"), before_[Root() + "/c bare.mp3"]);
}

TEST_F(JournalTest, ABatchWhoseJournalCannotBeWrittenTouchesNothing) {
  testing_support::ScopedMount mount;
  const std::string full = state_ / "full";
  ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
  if (!mount.Tmpfs(full, 64 * 1024)) GTEST_SKIP() << "cannot mount a tmpfs: " << mount.error();
  ASSERT_EQ(mkdir((full + "/tessaline").c_str(), 0755), 0);
  WriteFile(full + "/filler", std::string(64 * 1024, 'x'));  // as much as fits
  setenv("XDG_STATE_HOME", full.c_str(), 1);
  const CliResult refused = Run({"write", rows_, "--v1", "--v2"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("cannot write the batch journal"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("No file was written."), std::string::npos) << refused.err;
  EXPECT_EQ(Take(Root()), before_);
}

// A file owned by another user, in a folder anyone may write: a rename could replace it, but
// its user may not write it, so it is neither written nor replaced.
TEST_F(JournalTest, AFileItsUserMayNotWriteIsNotReplaced) {
  if (!testing_support::IsRoot()) GTEST_SKIP() << "needs root to switch users";
  for (const std::string& f : {dir_.path(), scratch_.path(), state_.path()})
    ASSERT_EQ(chmod(f.c_str(), 0777), 0);
  for (const auto& [name, bytes] : before_) {
    if (bytes != kFolder) {
      ASSERT_EQ(chmod(name.c_str(), 0644), 0);
    }
  }
  ASSERT_EQ(chmod(rows_.c_str(), 0644), 0);
  const CliResult denied = Run({"write", rows_, "--v1", "--v2"},
                               {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  EXPECT_EQ(denied.status, 1);
  for (const auto& [name, bytes] : before_) {
    if (bytes == kFolder) continue;
    EXPECT_NE(denied.err.find(name + ": Permission denied"), std::string::npos) << denied.err;
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << name;
  }
  EXPECT_EQ(Take(Root()), before_);
}

TEST_F(JournalTest, UndoGivesBackTheTreeEachBatchCommandFound) {
  const std::vector<std::vector<std::string>> commands = {
      {"write", rows_, "--v1", "--v2"},        {"strip", Root(), "--v1", "--v2"},
      {"rename", Root(), "artist-title"},      {"rename", Root(), "number"},
      {"copy", Root(), "artist-title"},        {"copy", Root(), "artist-folder"},
      {"copy", Root(), "artist-folder-title"}, {"copy", Root(), "number"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[2]);
    const CliResult done = Run(command);
    ASSERT_EQ(done.status, 0) << done.err;
    ASSERT_NE(Take(Root()), before_);
    const CliResult history = Run({"history"});
    EXPECT_NE(history.out.find("can be undone"), std::string::npos) << history.out;
    const CliResult undone = Run({"undo"});  // a new process: the batch survives a restart
    EXPECT_EQ(undone.status, 0) << undone.err;
    EXPECT_NE(undone.err.find("Undone: "), std::string::npos) << undone.err;
    EXPECT_EQ(Take(Root()), before_);  // names, bytes, no file or folder left over
  }
  // Every batch is undone now, so an undo has nothing left to take back.
  const CliResult nothing = Run({"undo"});
  EXPECT_EQ(nothing.status, 2);
  EXPECT_NE(nothing.err.find("Nothing to undo"), std::string::npos) << nothing.err;
  EXPECT_EQ(Run({"history"}).out.find("can be undone"), std::string::npos);
}

TEST_F(JournalTest, UndoLeavesAFileChangedSinceAndNamesIt) {
  ASSERT_EQ(Run({"write", rows_, "--v1", "--v2"}).status, 0);
  const std::string changed = Root() + "/a room.mp3";
  WriteFile(changed, "another program's bytes");
  const CliResult undone = Run({"undo"});
  EXPECT_EQ(undone.status, 1);
  EXPECT_NE(undone.err.find(changed + ": changed since the batch"), std::string::npos)
      << undone.err;
  EXPECT_EQ(ReadFile(changed), "another program's bytes");
  for (const char* name : {"/b full.mp3", "/c bare.mp3"})
    EXPECT_EQ(ReadFile(Root() + name), before_[Root() + name]) << name;
}

TEST_F(JournalTest, AnUndoCutShortIsTakenBackThenRunsAgain) {
  ASSERT_EQ(Run({"write", rows_, "--v1", "--v2"}).status, 0);
  const Snapshot written = Take(Root());
  for (const char* step : {"journaled", "torn", "written", "renamed#2"}) {
    SCOPED_TRACE(step);
    setenv("TESSALINE_CRASH_AT", step, 1);
    EXPECT_EQ(Run({"undo"}).status, 86);
    unsetenv("TESSALINE_CRASH_AT");
    // The next start takes the undo back: the files as the write left them, still undoable.
    EXPECT_EQ(Run({"history"}).status, 0);
    EXPECT_EQ(Take(Root()), written);
  }
  const CliResult undone = Run({"undo"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(Take(Root()), before_);
}

TEST_F(JournalTest, ADamagedJournalIsRefusedAndKept) {
  ASSERT_EQ(Run({"write", rows_, "--v1", "--v2"}).status, 0);
  const Snapshot written = Take(Root());
  ASSERT_EQ(Journals(Folder()).size(), 1u);
  const std::string journal = Folder() + "/" + Journals(Folder())[0];
  const std::string bytes = ReadFile(journal);
  WriteFile(journal, bytes.substr(0, bytes.size() - 20));  // its done record cut
  const CliResult refused = Run({"undo"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("damaged, so nothing was undone"), std::string::npos) << refused.err;
  EXPECT_EQ(Take(Root()), written);
  EXPECT_EQ(ReadFile(journal + ".failed"), bytes.substr(0, bytes.size() - 20));
}

TEST_F(JournalTest, ABatchWaitsWhileAnotherRuns) {
  ASSERT_EQ(Run({"write", rows_, "--v1", "--v2"}).status, 0);
  // Another process's batch holds the lock for a moment; the undo waits for it, then runs.
  const int lock = open((Folder() + "/lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  std::thread release([lock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    close(lock);
  });
  const auto start = std::chrono::steady_clock::now();
  const CliResult undone = Run({"undo"});
  const auto waited = std::chrono::steady_clock::now() - start;
  release.join();
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_EQ(Take(Root()), before_);
}

TEST_F(JournalTest, AnUndoWhoseJournalCannotBeWrittenTouchesNothing) {
  testing_support::ScopedMount mount;
  const std::string small = state_ / "small";
  ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
  if (!mount.Tmpfs(small, 256 * 1024)) GTEST_SKIP() << "cannot mount a tmpfs: " << mount.error();
  setenv("XDG_STATE_HOME", small.c_str(), 1);
  ASSERT_EQ(Run({"write", rows_, "--v1", "--v2"}).status, 0);
  const Snapshot written = Take(Root());
  {  // the rest of the room
    std::FILE* filler = std::fopen((small + "/filler").c_str(), "w");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
           std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
  const CliResult stopped = Run({"undo"});
  EXPECT_EQ(stopped.status, 1);
  EXPECT_NE(stopped.err.find("cannot write the batch journal"), std::string::npos) << stopped.err;
  EXPECT_EQ(Take(Root()), written);
  std::filesystem::remove(small + "/filler");
  EXPECT_EQ(Run({"undo"}).status, 0);
  EXPECT_EQ(Take(Root()), before_);
}

TEST_F(JournalTest, TheLastTenBatchesAreKeptAndAJournalCaughtBeingReusedIsDropped) {
  for (int i = 0; i < 12; ++i) {
    WriteFile(rows_, Titled(Run({"scan", Root()}).out, "Title " + std::to_string(i)));
    ASSERT_EQ(Run({"write", rows_, "--v2"}).status, 0);
  }
  std::vector<std::string> kept = Journals(Folder());
  ASSERT_EQ(kept.size(), 10u);
  for (const std::string& name : kept) EXPECT_TRUE(EndsWith(name, ".done")) << name;
  // An old journal renamed for reuse, the crash before its first new record: at the next start it
  // is neither taken back (the files stay) nor kept as a batch.
  const Snapshot written = Take(Root());
  std::filesystem::copy_file(Folder() + "/" + kept[0],
                             Folder() + "/batch-9999999999999999999-1.journal");
  const CliResult next = Run({"history"});
  EXPECT_EQ(next.err, "");
  EXPECT_EQ(Take(Root()), written);
  EXPECT_EQ(Journals(Folder()), kept);
}

}  // namespace
