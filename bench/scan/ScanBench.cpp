// Search over 10 000 tagged MP3s on a warm cache, from the Search button to the last row in the
// grid's model, against a floor: a bare program that walks the same tree and reads the same
// bytes of each file (the ID3v2 header and frames, the last 128 bytes) and nothing else.
//   build/bench/scan/scan_bench
// The tree (50 artists x 4 albums x 50 files) is made once in $TMPDIR and removed at exit.
// BM_SearchOverFloor runs the two in turn and reports their medians and the ratio;
// BM_SearchOverFloorFullSize does the same over a tree of 4 MiB files (sparse) whose tags have
// 2 KiB of padding, and BM_SearchOverFloorLarge over 100 000 files (500 artists), each tree made
// only when its benchmark runs. BM_WorkerOverCore times Search and an Update of both tags (a
// new comment in every row, then its closing Search) as the window runs them, on its worker with
// the grid drawn from it, against the same commands of the core run directly, without a window,
// and reports the ratios: the cost of running a command on the worker.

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

// No window: the path field, and nothing shown; questions answered Yes.
class Quiet : public core::TUserInterface {
 public:
  explicit Quiet(std::string path) : path_(std::move(path)) {}
  core::TAnswer MessageBox(const std::string&, const std::string&, core::TButtons,
                           core::TIcon) override {
    return core::TAnswer::Yes;
  }
  void FocusControl(core::TFocusTarget) override {}
  void SetLabel(core::TLabel, const std::string&) override {}
  void SetProgress(core::TProgressBar, int) override {}
  std::string PathText() const override { return path_; }
  void SetPathText(const std::string& text) override { path_ = text; }
  void ShellOpen(const std::string&) override {}

 private:
  std::string path_;
};

void BM_WorkerOverCore(benchmark::State& state) {
  const TaggedTree& tree = TaggedTree::Instance();
  TForm1 form;
  form.show();
  form.Edit1->setText(QString::fromStdString(tree.Root()));
  form.CheckBox1->setChecked(true);
  form.CheckBox2->setChecked(true);
  Quiet ui(tree.Root());
  core::TTrackList list;
  core::TScan scan(list, ui);
  core::TBatchCommands commands(list, ui, scan);
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::vector<double> window_search, core_search, window_update, core_update;
  int round = 0;
  for (auto _ : state) {
    const std::string comment = "Round " + std::to_string(++round);
    const auto t0 = Clock::now();
    form.Button1->click();
    form.WaitForCommand();
    const auto t1 = Clock::now();
    scan.Search();
    const auto t2 = Clock::now();
    for (int r = 1; r <= form.TrackList().FoundCount(); ++r)
      form.TrackList().SetCell(core::colComment, r, comment);
    const auto t3 = Clock::now();
    form.Button3->click();
    form.WaitForCommand();
    const auto t4 = Clock::now();
    for (int r = 1; r <= list.FoundCount(); ++r)
      list.SetCell(core::colComment, r, comment + " again");
    const auto t5 = Clock::now();
    commands.Update({.ID3v1 = true, .ID3v2 = true});
    const auto t6 = Clock::now();
    window_search.push_back(ms(t1 - t0));
    core_search.push_back(ms(t2 - t1));
    window_update.push_back(ms(t4 - t3));
    core_update.push_back(ms(t6 - t5));
    if (list.FoundCount() != tree.FileCount() || form.TrackList().FoundCount() != tree.FileCount())
      state.SkipWithError("not loaded");
  }
  state.counters["window_search_ms"] = Median(window_search);
  state.counters["core_search_ms"] = Median(core_search);
  state.counters["search_ratio"] = Median(window_search) / Median(core_search);
  state.counters["window_update_ms"] = Median(window_update);
  state.counters["core_update_ms"] = Median(core_update);
  state.counters["update_ratio"] = Median(window_update) / Median(core_update);
  // The fastest of each against the fastest: what is left when the machine's slow spells, which
  // move single rounds by 10% and more, are set aside.
  auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  state.counters["search_ratio_min"] = least(window_search) / least(core_search);
  state.counters["update_ratio_min"] = least(window_update) / least(core_update);
}
BENCHMARK(BM_WorkerOverCore)->Iterations(21)->Unit(benchmark::kMillisecond)->UseRealTime();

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
