// Undo against the batch it takes back: tessaline-cli write setting the title of 10 000 tagged
// MP3s (the tree bench/scan builds, warm cache), then tessaline-cli undo taking that write back,
// each timed as a whole process, in turn. Reports both medians and the median of the undo's
// ratio to the write in each turn (an undo costs at most its write: ratio <= 1).
//   build/bench/cli/undo_bench
// Journals go to a state folder of the benchmark's own, removed at exit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TaggedTree.h"

extern char** environ;

namespace {

using bench::Median;
using bench::TempFolder;

// Runs tessaline-cli with `args`, its standard output going to `out`; false when it did not exit
// with 0.
bool Cli(std::vector<std::string> args, const std::string& out = "/dev/null") {
  args.insert(args.begin(), TESSALINE_CLI);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The rows of `scanned` (a scan's output) with every title set to `title`.
std::string Titled(const std::string& scanned, const std::string& title) {
  std::ifstream in(scanned, std::ios::binary);
  std::ostringstream out;
  std::string line;
  for (bool header = true; std::getline(in, line); header = false) {
    if (!header) {
      const std::size_t from = line.find('\t', line.find('\t') + 1) + 1;
      line.replace(from, line.find('\t', from) - from, title);
    }
    out << line << '\n';
  }
  return out.str();
}

void BM_UndoOverWrite(benchmark::State& state) {
  const TempFolder tree("undo"), work("undo-state");
  bench::WriteTree(tree.Path(), 10000);
  setenv("XDG_STATE_HOME", work.Path().c_str(), 1);
  const std::string scanned = work.Path() + "/scanned.tsv", rows = work.Path() + "/rows.tsv";
  if (!Cli({"scan", tree.Path()}, scanned)) state.SkipWithError("scan failed");
  std::ofstream(rows, std::ios::binary) << Titled(scanned, "A title set by the benchmark");
  std::vector<double> write, undo, ratio;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool written = Cli({"write", rows, "--v2"});
    const auto t1 = Clock::now();
    const bool undone = Cli({"undo"});
    const auto t2 = Clock::now();
    if (!written || !undone) state.SkipWithError("write or undo failed");
    write.push_back(ms(t1 - t0));
    undo.push_back(ms(t2 - t1));
    ratio.push_back(undo.back() / write.back());
  }
  state.counters["write_ms"] = Median(write);
  state.counters["undo_ms"] = Median(undo);
  state.counters["paired_ratio"] = Median(ratio);
  state.counters["files"] = 10000;
}
BENCHMARK(BM_UndoOverWrite)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
