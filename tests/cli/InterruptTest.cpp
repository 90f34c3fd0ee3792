// Ctrl-C during a long command of tessaline-cli: the command stops after the file in hand, says
// what it did and exits 130; every copy is whole or absent and no temporary file is left.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "BatchFixtures.h"
#include "CliRun.h"
#include "TestFiles.h"

using testing_support::AudioOf;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using Clock = std::chrono::steady_clock;

namespace {

// Full-size files: 5 MB of audio between an ID3v2 tag and an ID3v1 trailer.
constexpr int kFiles = 40;
constexpr std::size_t kAudioBytes = 5u << 20;

// The number of regular files directly in `folder`.
int FilesIn(const std::string& folder) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.is_regular_file();
  return n;
}

}  // namespace

TEST(Interrupt, CtrlCStopsACopyAfterTheFileInHand) {
  TempDir dir;
  testing_support::ScopedStateFolder state;
  const std::string src = dir / "music/src";
  std::filesystem::create_directories(src);
  std::string audio(kAudioBytes, '\0');
  std::mt19937 random(7);
  for (char& c : audio) c = static_cast<char>(random() & 0x7F);  // no frame sync, no "TAG"
  for (int i = 1; i <= kFiles; ++i)
    WriteFile(src + "/" + std::to_string(i) + ".mp3",
              testing_support::ID3v23Tag({{"TPE1", "Art"}, {"TIT2", "t" + std::to_string(i)}}) +
                  audio + testing_support::ID3v1Trailer("t", "Art", "", "", "", 0, 255));

  std::vector<std::string> args{TESSALINE_CLI, "copy", dir / "music", "number"};
  std::vector<char*> argv = testing_support::Argv(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string err = dir / "cli.err";
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Once the first copy is in place, Ctrl-C, twice: the second changes nothing.
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (FilesIn(dir / "music") == 0 && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  const auto interrupted = Clock::now();
  kill(pid, SIGINT);
  kill(pid, SIGINT);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - interrupted).count();

  ASSERT_TRUE(WIFEXITED(wait_status)) << "ended by signal " << WTERMSIG(wait_status);
  EXPECT_EQ(WEXITSTATUS(wait_status), 130);
  EXPECT_LT(seconds, 2.0);
  const int copies = FilesIn(dir / "music");
  EXPECT_GE(copies, 1);
  EXPECT_LT(copies, kFiles) << "the copy ended before it was stopped";
  const std::string said = ReadFile(err);
  EXPECT_NE(said.find("tessaline-cli: Stopped after "), std::string::npos) << said;
  EXPECT_NE(said.find("Copy: " + std::to_string(copies) + " files copied"), std::string::npos)
      << said;
  // Each copy whole; nothing half-made beside them.
  for (const auto& e : std::filesystem::directory_iterator(dir / "music")) {
    if (e.is_regular_file()) {
      EXPECT_EQ(AudioOf(ReadFile(e.path())), audio) << e.path();
    }
  }
  EXPECT_EQ(testing_support::LeftoversUnder(dir / "music"), std::vector<std::string>{});
}
