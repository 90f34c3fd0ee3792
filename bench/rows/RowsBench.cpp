// Collections past 10 000 files: the peak memory of tessaline-cli and of the window with every
// file of a collection listed, the read of a row file of a million lines, and the time of each
// frame while the grid is scrolled from its first row to its last.
//   build/bench/rows/rows_bench                     100 000 tagged files
//   build/bench/rows/rows_bench --million           also 1 000 000 empty files
// Under a virtual display the window draws as it would on a screen:
//   xvfb-run -a -s "-screen 0 1280x800x24" build/bench/rows/rows_bench
// Without a display the window draws offscreen. The trees (bench/support/TaggedTree.h) are made
// in $TMPDIR when first needed and removed at exit; the million files take a minute to make.
//
// Counters: peak_mb (the largest resident set of the program, from wait4) against budget_mb;
// ms (its run); frames, max_frame_ms, p99_frame_ms and median_frame_ms (one frame is a page down
// of the scroll bar, or a move of its thumb, and the repaint of the grid and its row numbers),
// and max_frame_cpu_ms, the most CPU time one frame took. After each frame the same thread spins
// for as long as a median frame takes, doing nothing but arithmetic: control_max_ms and
// control_over_50ms tell how slow the machine itself made such a span, against frames_over_50ms
// (on a virtual machine a few such spans take 50 to 100 ms, counted as this thread's CPU time).
// Each frame over 50 ms is then drawn again three times, from the same place to the same place:
// slow_again counts those whose fastest repeat still takes over 50 ms (frames the grid itself
// makes slow), slowest_again_ms is the slowest of those fastest repeats.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TaggedTree.h"
#include "app/Unit1.h"

extern char** environ;

namespace {

using bench::Median;
using bench::TaggedTree;
using bench::TempFolder;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The CPU time this thread has used.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// 1 000 000 empty files, 1000 to a folder.
const std::string& MillionFiles() {
  struct Tree {
    TempFolder folder{"million"};
    Tree() { bench::WriteTree(folder.Path(), 1000000, false, true); }
  };
  static const Tree tree;
  return tree.folder.Path();
}

struct Finished {
  bool ok = false;
  double ms = 0;
  double peak_mb = 0;
};

// Runs args[0] with its standard output going to `out`: whether it exited with 0, how long it
// took and its largest resident set.
Finished Run(std::vector<std::string> args, const std::string& out = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  Finished finished;
  const auto t0 = Clock::now();
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return finished;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) return finished;
  finished.ms = Ms(Clock::now() - t0);
  finished.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  finished.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB
  return finished;
}

void Report(benchmark::State& state, const Finished& run, double budget_mb) {
  if (!run.ok) state.SkipWithError("the program failed");
  state.counters["peak_mb"] = run.peak_mb;
  state.counters["budget_mb"] = budget_mb;
  state.counters["ms"] = run.ms;
}

// tessaline-cli scan over the tree, its rows written to /dev/null.
void CliPeakMemory(benchmark::State& state, const std::string& root) {
  Finished run;
  for (auto _ : state) run = Run({TESSALINE_CLI, "scan", root});
  Report(state, run, 150);
}

// The window searching the tree, as a user would, then drawing its grid (window_shot).
void WindowPeakMemory(benchmark::State& state, const std::string& root) {
  const TempFolder shot("shot");
  Finished run;
  for (auto _ : state) run = Run({TESSALINE_WINDOW_SHOT, root, shot.Path() + "/shot.png"});
  Report(state, run, 250);
}

// tessaline-cli write of a row file of a million rows with neither tag chosen: the file is read
// and checked whole, and nothing is written.
void RowFileOfAMillionLines(benchmark::State& state) {
  const TempFolder folder("rowfile");
  const std::string rows = folder.Path() + "/rows.tsv";
  {
    std::ofstream out(rows, std::ios::binary);
    out << "#\tArtist\tTitle\tAlbum\tYear\tGenre\tTrack\tComment\tID3\tPath\tFilename\n";
    for (int r = 1; r <= 1000000; ++r) {
      const std::string n = std::to_string(r);
      out << n << "\tArtist " << n << "\tA title for row " << n << "\tAlbum\t2004\tRock\t" << n
          << "\t\tV1V2\t/music/folder " << r / 1000 << "/\t" << n << " Track.mp3\n";
    }
  }
  Finished run;
  for (auto _ : state) run = Run({TESSALINE_CLI, "write", rows});
  Report(state, run, 150);
}

// Arithmetic for about `ms` milliseconds of this machine at its usual pace (`perMs` iterations a
// millisecond); the time it took.
double Spin(double ms, double perMs) {
  volatile std::uint64_t sink = 0;
  const auto t0 = Clock::now();
  const auto n = static_cast<std::uint64_t>(ms * perMs);
  for (std::uint64_t k = 0; k < n; ++k) sink = sink + k * k;
  return Ms(Clock::now() - t0);
}

// Iterations of Spin a millisecond: the best of a few tries.
double SpinRate() {
  double best = 0;
  for (int i = 0; i < 20; ++i) best = std::max(best, 1e6 / Spin(1e6 / 2e5, 2e5));
  return best;
}

// The window with the tree listed: the grid scrolled from the top to the bottom a page at a
// time, then its thumb dragged back to the top in 200 moves, each move drawn before the next.
void ScrollEndToEnd(benchmark::State& state, const std::string& root, int files) {
  TForm1 form;
  form.show();
  QApplication::processEvents();
  form.Edit1->setText(QString::fromStdString(root));
  form.Button1->click();
  form.WaitForCommand();
  QApplication::processEvents();
  if (form.TrackList().FoundCount() != files) state.SkipWithError("not loaded");
  TStringGrid* grid = form.StringGrid1;
  QScrollBar* bar = grid->verticalScrollBar();
  std::vector<double> frames;
  // Each frame's time on the clock and on this thread's CPU: a frame slow on the clock alone
  // waited for a CPU the machine gave to others.
  std::vector<double> cpu, control;
  const double perMs = SpinRate();
  double spinMs = 4;  // then the median frame so far
  // Where each frame scrolled from and to.
  std::vector<std::pair<int, int>> moves;
  auto draw = [&] {
    grid->viewport()->repaint();
    grid->verticalHeader()->viewport()->repaint();
    QApplication::processEvents();
  };
  auto frame = [&](auto move) {
    const int from = bar->value();
    const double c0 = ThreadCpuMs();
    const auto t0 = Clock::now();
    move();
    draw();
    frames.push_back(Ms(Clock::now() - t0));
    moves.emplace_back(from, bar->value());
    cpu.push_back(ThreadCpuMs() - c0);
    if (frames.size() == 100) spinMs = Median(frames);
    control.push_back(Spin(spinMs, perMs));
  };
  for (auto _ : state) {
    frames.clear();
    cpu.clear();
    moves.clear();
    bar->setValue(0);
    QApplication::processEvents();
    while (bar->value() < bar->maximum())
      frame([&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); });
    const int last = grid->verticalHeader()->logicalIndexAt(grid->viewport()->height() - 1);
    if (last != files - 1) state.SkipWithError("the last row is not shown at the bottom");
    for (int i = 199; i >= 0; --i)
      frame([&] { bar->setValue(static_cast<int>(std::int64_t{bar->maximum()} * i / 199)); });
  }
  // Each frame over 50 ms drawn again three times, from where it started to where it ended: one
  // the grid itself makes slow is slow each time; one the machine stalled is not.
  int slowAgain = 0;
  double slowestAgain = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i] <= 50) continue;
    double best = 1e9;
    for (int repeat = 0; repeat < 3; ++repeat) {
      bar->setValue(moves[i].first);
      draw();
      const auto t0 = Clock::now();
      bar->setValue(moves[i].second);
      draw();
      best = std::min(best, Ms(Clock::now() - t0));
    }
    slowestAgain = std::max(slowestAgain, best);
    slowAgain += best > 50;
  }
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  state.counters["rows"] = files;
  state.counters["slow_again"] = slowAgain;
  state.counters["slowest_again_ms"] = slowestAgain;
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["max_frame_ms"] = sorted.empty() ? 0 : sorted.back();
  state.counters["p99_frame_ms"] = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
  state.counters["median_frame_ms"] = sorted.empty() ? 0 : Median(sorted);
  state.counters["max_frame_cpu_ms"] = cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end());
  const auto over50 = [](const std::vector<double>& times) {
    return static_cast<double>(
        std::count_if(times.begin(), times.end(), [](double t) { return t > 50; }));
  };
  state.counters["frames_over_50ms"] = over50(frames);
  state.counters["control_over_50ms"] = over50(control);
  state.counters["control_max_ms"] =
      control.empty() ? 0 : *std::max_element(control.begin(), control.end());
}

void Register(bool million) {
  using benchmark::RegisterBenchmark;
  const auto large = [] { return TaggedTree::Large().Root(); };
  RegisterBenchmark("BM_CliPeakMemoryLarge",
                    [large](benchmark::State& s) { CliPeakMemory(s, large()); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  RegisterBenchmark("BM_WindowPeakMemoryLarge",
                    [large](benchmark::State& s) { WindowPeakMemory(s, large()); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  RegisterBenchmark("BM_RowFileOfAMillionLines", RowFileOfAMillionLines)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  RegisterBenchmark("BM_ScrollEndToEndLarge",
                    [large](benchmark::State& s) { ScrollEndToEnd(s, large(), 100000); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  if (!million) return;
  const auto many = [] { return MillionFiles(); };
  RegisterBenchmark("BM_CliPeakMemoryMillion",
                    [many](benchmark::State& s) { CliPeakMemory(s, many()); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  RegisterBenchmark("BM_WindowPeakMemoryMillion",
                    [many](benchmark::State& s) { WindowPeakMemory(s, many()); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  RegisterBenchmark("BM_ScrollEndToEndMillion",
                    [many](benchmark::State& s) { ScrollEndToEnd(s, many(), 1000000); })
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display the window (here and in window_shot) draws offscreen.
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  bool million = false;
  for (int i = 1; i < argc; ++i) million = million || std::strcmp(argv[i], "--million") == 0;
  Register(million);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
