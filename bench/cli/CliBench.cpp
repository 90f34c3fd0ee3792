// tessaline-cli scan over 10 000 tagged MP3s on a warm cache, from starting the program to its
// exit with every row written to a file, against the floor of bench/scan: a bare walk that reads
// the same bytes of each file (the ID3v2 header and frames, the last 128 bytes) and nothing else.
//   build/bench/cli/cli_bench
// The tree (50 artists x 4 albums x 50 files, the one bench/scan builds) is made once in $TMPDIR
// and removed at exit; the ...FullSize benchmarks use a tree of the same shape of 4 MiB files
// (sparse) whose tags have 2 KiB of padding, the ...Large ones a tree of 100 000 files.
// BM_CliScanOverFloor runs the floor, the core's Search, the program and the floor as a program in
// turn and reports their medians, the program's ratio to each, and the median of the program's
// ratio to either floor in each turn.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TaggedTree.h"
#include "cli/ConsoleInterface.h"
#include "core/Scan.h"
#include "core/TrackList.h"

extern char** environ;

namespace {

using bench::Floor;
using bench::Median;
using bench::TaggedTree;

// Runs the program args[0] with its standard output going to the file `out`; false when it did
// not exit with 0.
bool Run(std::vector<std::string> args, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

// Runs `tessaline-cli scan root` with its rows going to `rows`.
bool CliScan(const std::string& root, const std::string& rows) {
  return Run({TESSALINE_CLI, "scan", root}, rows);
}

// The number of lines in the file `rows`.
long LineCount(const std::string& rows) {
  std::ifstream in(rows, std::ios::binary);
  return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

// Where the program's rows go for `tree`.
std::string RowsFile(const TaggedTree& tree) { return tree.Root() + ".tsv"; }

void BM_Floor(benchmark::State& state) {
  const TaggedTree& tree = TaggedTree::Instance();
  for (auto _ : state) {
    if (Floor(tree.Root()) != tree.FileCount()) state.SkipWithError("wrong count");
  }
  state.counters["files"] = tree.FileCount();
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliScan(benchmark::State& state) {
  const TaggedTree& tree = TaggedTree::Instance();
  for (auto _ : state) {
    if (!CliScan(tree.Root(), RowsFile(tree))) state.SkipWithError("failed");
  }
  if (LineCount(RowsFile(tree)) != tree.FileCount() + 1) state.SkipWithError("wrong rows");
  std::filesystem::remove(RowsFile(tree));
  state.counters["files"] = tree.FileCount();
}
BENCHMARK(BM_CliScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// The four in turn, so a busy machine slows them alike: the floor, the core's Search in this
// process (what the program runs, without starting it or printing), the program, and the floor as
// a program (scan_floor); medians and the program's ratios to the others. The row count is
// checked outside the timing.
void CliScanOverFloor(benchmark::State& state, const TaggedTree& tree) {
  cli::TConsoleInterface ui(false);
  core::TTrackList list;
  core::TScan core_scan(list, ui);
  std::vector<double> floor, search, scan, floor_program, paired, paired_program;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(Floor(tree.Root()));
    const auto t1 = Clock::now();
    ui.SetPathText(tree.Root());
    core_scan.Search();
    const auto t2 = Clock::now();
    const bool scanned = CliScan(tree.Root(), RowsFile(tree));
    const auto t3 = Clock::now();
    const bool floored = Run({TESSALINE_SCAN_FLOOR, tree.Root()}, "/dev/null");
    const auto t4 = Clock::now();
    if (!scanned || !floored || LineCount(RowsFile(tree)) != tree.FileCount() + 1 ||
        list.FoundCount() != tree.FileCount())
      state.SkipWithError("wrong rows");
    floor.push_back(ms(t1 - t0));
    search.push_back(ms(t2 - t1));
    scan.push_back(ms(t3 - t2));
    floor_program.push_back(ms(t4 - t3));
    paired.push_back(scan.back() / floor.back());
    paired_program.push_back(scan.back() / floor_program.back());
  }
  state.counters["floor_ms"] = Median(floor);
  state.counters["search_ms"] = Median(search);
  state.counters["cli_scan_ms"] = Median(scan);
  state.counters["ratio"] = Median(scan) / Median(floor);
  // The median of each turn's own ratio: a load that comes and goes during the run moves it less.
  state.counters["paired_ratio"] = Median(paired);
  // The floor started as a program of its own, as the program is: both pay for a process.
  state.counters["floor_program_ms"] = Median(floor_program);
  state.counters["paired_ratio_to_program"] = Median(paired_program);
  std::filesystem::remove(RowsFile(tree));
  state.counters["over_search"] = Median(scan) / Median(search);
  state.counters["files"] = tree.FileCount();
}

void BM_CliScanOverFloor(benchmark::State& state) {
  CliScanOverFloor(state, TaggedTree::Instance());
}
BENCHMARK(BM_CliScanOverFloor)->Iterations(25)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same over files as long as songs, whose tags have padding.
void BM_CliScanOverFloorFullSize(benchmark::State& state) {
  CliScanOverFloor(state, TaggedTree::FullSize());
}
BENCHMARK(BM_CliScanOverFloorFullSize)
    ->Iterations(25)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same over a collection of 100 000 files: every one a line of the output.
void BM_CliScanOverFloorLarge(benchmark::State& state) {
  CliScanOverFloor(state, TaggedTree::Large());
}
BENCHMARK(BM_CliScanOverFloorLarge)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TaggedTree::Instance();  // made before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
