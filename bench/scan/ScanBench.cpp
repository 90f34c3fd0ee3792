// Search over 10 000 tagged MP3s on a warm cache, from the Search button to the last row in the
// grid's model, against a floor: a bare program that walks the same tree and reads the same
// bytes of each file (the ID3v2 header and frames, the last 128 bytes) and nothing else.
//   build/bench/scan/scan_bench
// The tree (50 artists x 4 albums x 50 files) is made once in $TMPDIR and removed at exit.
// BM_SearchOverFloor runs the two in turn and reports their medians and the ratio;
// BM_SearchOverFloorFullSize does the same over a tree of 4 MiB files (sparse) whose tags have
// 2 KiB of padding, and BM_SearchOverFloorLarge over 100 000 files (500 artists), each tree made
// only when its benchmark runs.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <chrono>
#include <string>
#include <vector>

#include "TaggedTree.h"
#include "app/Unit1.h"

namespace {

using bench::Floor;
using bench::Median;
using bench::TaggedTree;

void BM_Floor(benchmark::State& state) {
  const TaggedTree& tree = TaggedTree::Instance();
  for (auto _ : state) {
    if (Floor(tree.Root()) != tree.FileCount()) state.SkipWithError("wrong count");
  }
  state.counters["files"] = tree.FileCount();
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Search(benchmark::State& state) {
  const TaggedTree& tree = TaggedTree::Instance();
  TForm1 form;
  form.show();
  form.Edit1->setText(QString::fromStdString(tree.Root()));
  const QAbstractItemModel* model = form.StringGrid1->model();
  for (auto _ : state) {
    form.Button1->click();
    form.WaitForCommand();
    const QString last =
        model->index(tree.FileCount() - 1, core::colFilename - 1).data().toString();
    if (last.isEmpty() || form.TrackList().FoundCount() != tree.FileCount())
      state.SkipWithError("not loaded");
  }
  state.counters["files"] = tree.FileCount();
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in turn over `tree`, so a busy machine slows them alike: the medians and their ratio.
// With `shown`, the Search is timed until the window has laid out and drawn its grid.
void SearchOverFloor(benchmark::State& state, const TaggedTree& tree, bool shown = false) {
  TForm1 form;
  form.show();
  form.Edit1->setText(QString::fromStdString(tree.Root()));
  const QAbstractItemModel* model = form.StringGrid1->model();
  std::vector<double> floor, search;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(Floor(tree.Root()));
    const auto t1 = Clock::now();
    form.Button1->click();
    form.WaitForCommand();
    benchmark::DoNotOptimize(model->index(tree.FileCount() - 1, core::colFilename - 1).data());
    if (shown) {
      QApplication::processEvents();
      form.StringGrid1->viewport()->repaint();
    }
    const auto t2 = Clock::now();
    floor.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    search.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  state.counters["floor_ms"] = Median(floor);
  state.counters["search_ms"] = Median(search);
  state.counters["ratio"] = Median(search) / Median(floor);
  state.counters["files"] = form.TrackList().FoundCount();
}

void BM_SearchOverFloor(benchmark::State& state) { SearchOverFloor(state, TaggedTree::Instance()); }
BENCHMARK(BM_SearchOverFloor)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same over files as long as songs, whose tags have padding.
void BM_SearchOverFloorFullSize(benchmark::State& state) {
  SearchOverFloor(state, TaggedTree::FullSize());
}
BENCHMARK(BM_SearchOverFloorFullSize)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same over a collection of 100 000 files, every one a row of the grid, until the grid is
// drawn.
void BM_SearchOverFloorLarge(benchmark::State& state) {
  SearchOverFloor(state, TaggedTree::Large(), true);
}
BENCHMARK(BM_SearchOverFloorLarge)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  TaggedTree::Instance();  // made before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
