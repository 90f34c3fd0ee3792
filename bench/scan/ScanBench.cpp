// Search over 10 000 tagged MP3s on a warm cache, from the Search button to the last row in the
// grid's model, against a floor: a bare program that walks the same tree and reads the same
// bytes of each file (the ID3v2 header and frames, the last 128 bytes) and nothing else.
//   build/bench/scan/scan_bench
// The tree (50 artists x 4 albums x 50 files) is made once in $TMPDIR and removed at exit.
// BM_SearchOverFloor runs the two in turn and reports their medians and the ratio;
// BM_SearchOverFloorFullSize does the same over a tree of 4 MiB files (sparse) whose tags have
// 2 KiB of padding, and BM_SearchOverFloorLarge over 100 000 files (500 artists), each tree made
// only when its benchmark runs. BM_WorkerOverWindowThread times Search and an Update of both tags
// (a new comment in every row, then its closing Search) as the window runs them on its worker,
// showing rows and progress as they come, against the same commands run by the window on its own
// thread, as it ran them before it had a worker; each until the window has drawn what the command
// ended with. It reports the median of the rounds' ratios: the cost of running a command on the
// worker.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "TaggedTree.h"
#include "app/Unit1.h"
#include "core/BatchCommands.h"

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

void BM_WorkerOverWindowThread(benchmark::State& state) {
  const TaggedTree& tree = TaggedTree::Instance();
  TForm1 form;
  form.show();
  form.Edit1->setText(QString::fromStdString(tree.Root()));
  form.CheckBox1->setChecked(true);
  form.CheckBox2->setChecked(true);
  // The same commands of the window run on its own thread, as its handlers run them there
  // (TForm1::Run): the window shows their rows and labels once they have ended.
  core::TScan here(form.TrackList(), form);
  core::TBatchCommands commands(form.TrackList(), form, here);
  using Clock = std::chrono::steady_clock;
  // What the window still has to draw from the last command is drawn before a timing starts,
  // and a timing ends once the window has drawn what its command ended with: each command pays
  // for its own drawing, and no other's.
  auto settle = [] {
    QApplication::sendPostedEvents();
    QApplication::processEvents();
  };
  auto timed = [&](auto&& run) {
    settle();
    const auto t0 = Clock::now();
    run();
    settle();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  auto comment = [&](const std::string& text) {
    for (int r = 1; r <= form.TrackList().FoundCount(); ++r)
      form.TrackList().SetCell(core::colComment, r, text);
  };
  std::vector<double> worker_search, window_search, worker_update, window_update;
  std::vector<double> search_ratios, update_ratios;
  int round = 0;
  for (auto _ : state) {
    ++round;
    auto onWorker = [&](QPushButton* button) {
      return [&form, button] {
        button->click();
        form.WaitForCommand();
      };
    };
    const auto searchHere = [&] { form.Run([&] { here.Search(); }); };
    const auto updateHere = [&] {
      form.Run([&] { commands.Update({.ID3v1 = true, .ID3v2 = true}); });
    };
    // In turn which runs first, so that neither always finds the files just read or written.
    const bool workerFirst = round % 2 == 1;
    double ws = 0, hs = 0, wu = 0, hu = 0;
    if (workerFirst) ws = timed(onWorker(form.Button1));
    hs = timed(searchHere);
    if (!workerFirst) ws = timed(onWorker(form.Button1));
    const std::string text = "Round " + std::to_string(round);
    comment(text);
    if (workerFirst) wu = timed(onWorker(form.Button3));
    comment(text + " again");
    hu = timed(updateHere);
    if (!workerFirst) {
      comment(text + " once more");
      wu = timed(onWorker(form.Button3));
    }
    worker_search.push_back(ws);
    window_search.push_back(hs);
    worker_update.push_back(wu);
    window_update.push_back(hu);
    search_ratios.push_back(ws / hs);
    update_ratios.push_back(wu / hu);
    if (form.TrackList().FoundCount() != tree.FileCount()) state.SkipWithError("not loaded");
  }
  state.counters["worker_search_ms"] = Median(worker_search);
  state.counters["window_search_ms"] = Median(window_search);
  state.counters["worker_update_ms"] = Median(worker_update);
  state.counters["window_update_ms"] = Median(window_update);
  // The median of the rounds' own ratios: a slow spell of the machine, which moves single
  // rounds by 10% and more, moves both commands of its round alike.
  state.counters["search_ratio"] = Median(search_ratios);
  state.counters["update_ratio"] = Median(update_ratios);
}
BENCHMARK(BM_WorkerOverWindowThread)->Iterations(31)->Unit(benchmark::kMillisecond)->UseRealTime();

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
