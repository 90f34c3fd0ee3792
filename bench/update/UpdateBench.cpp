// Update over 1 000 tagged MP3s of about 1 MB each, both tags chosen and a new title in every
// row, against its floor: a bare loop that reads each file's first page and its last 128 bytes
// and writes both back in place, then flushes the file system once, followed by the Search an
// Update ends with. Then Updates right after, which change nothing, each against a Search of the
// same files.
//   build/bench/update/update_bench
// The tree (20 folders x 50 files, about 1 GB) is made once in $TMPDIR and removed at exit.
// BM_UpdateOverFloor runs them in turn in every iteration, so the machine's load weighs on them
// alike, and reports their medians and the two ratios.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "TaggedTree.h"
#include "core/BatchCommands.h"
#include "core/Scan.h"
#include "core/TrackList.h"
#include "core/UserInterface.h"
#include "platform/File.h"
#include "platform/FileEdit.h"

namespace {

using bench::Median;

constexpr int Folders = 20, FilesPerFolder = 50;
constexpr int FileCount = Folders * FilesPerFolder;
constexpr std::size_t AudioBytes = 1 << 20;

class Tree {
 public:
  Tree() : folder_("update") {
    std::string audio(AudioBytes, '\0');
    std::mt19937 random(1);
    for (char& c : audio) c = static_cast<char>(random());
    for (int f = 1; f <= Folders; ++f) {
      const std::string folder = Root() + "/Folder " + std::to_string(f);
      const std::string artist = "Artist " + std::to_string(f);
      std::filesystem::create_directories(folder);
      for (int t = 1; t <= FilesPerFolder; ++t) {
        const std::string name = folder + "/" + std::to_string(t) + " Track.mp3";
        const std::string title = "Title " + std::to_string(t);
        std::ofstream(name, std::ios::binary) << bench::ID3v2Tag({.title = title,
                                                                  .artist = artist,
                                                                  .album = "Album",
                                                                  .track = std::to_string(t),
                                                                  .year = "2004",
                                                                  .genre = "Rock",
                                                                  .comment = "comment"})
                                              << audio << bench::ID3v1Tag(title, artist, t);
        files_.push_back(name);
      }
    }
  }
  const std::string& Root() const { return folder_.Path(); }
  const std::vector<std::string>& Names() const { return files_; }

 private:
  bench::TempFolder folder_;
  std::vector<std::string> files_;
};

const Tree& Files() {
  static const Tree tree;
  return tree;
}

// No window: the path field, and nothing shown.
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

// The floor of the writes: every file's tag regions (its first page and its ID3v1 trailer) read
// and written back in place, then one flush of the file system.
bool WriteAllInPlace(const std::vector<std::string>& names) {
  char page[4096], trailer[128];
  for (const std::string& name : names) {
    platform::File file;
    if (!file.Open(name, platform::File::Mode::ReadWrite)) return false;
    const std::int64_t size = file.Size();
    if (!file.ReadExactAt(0, page, sizeof page) ||
        !file.ReadExactAt(size - 128, trailer, sizeof trailer))
      return false;
    if (!file.WriteAt(0, page, sizeof page) || !file.WriteAt(size - 128, trailer, sizeof trailer))
      return false;
  }
  return platform::SyncFileSystem(names.front());
}

void BM_UpdateOverFloor(benchmark::State& state) {
  const Tree& tree = Files();
  Quiet ui(tree.Root());
  core::TTrackList list;
  core::TScan scan(list, ui);
  core::TBatchCommands commands(list, ui, scan);
  scan.Search();
  if (list.FoundCount() != FileCount) state.SkipWithError("wrong count");
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::vector<double> update, floor, unchanged, search;
  int round = 0;
  for (auto _ : state) {
    ++round;
    const std::string prefix = "Round " + std::to_string(round) + " title ";
    const auto t0 = Clock::now();
    const bool rewritten = WriteAllInPlace(tree.Names());
    scan.Search();
    const auto t1 = Clock::now();
    for (int r = 1; r <= FileCount; ++r)
      list.SetCell(core::colTitle, r, prefix + std::to_string(r));
    const auto t2 = Clock::now();
    commands.Update({.ID3v1 = true, .ID3v2 = true});
    const auto t3 = Clock::now();
    floor.push_back(ms(t1 - t0));
    update.push_back(ms(t3 - t2));
    // Right after: Updates that change nothing, each beside a Search.
    for (int i = 0; i < 5; ++i) {
      const auto t4 = Clock::now();
      commands.Update({.ID3v1 = true, .ID3v2 = true});
      const auto t5 = Clock::now();
      scan.Search();
      const auto t6 = Clock::now();
      unchanged.push_back(ms(t5 - t4));
      search.push_back(ms(t6 - t5));
    }
    if (!rewritten || list.FoundCount() != FileCount ||
        list.Cell(core::colTitle, FileCount) != prefix + std::to_string(FileCount))
      state.SkipWithError("files not written");
  }
  const double u = Median(update), f = Median(floor), n = Median(unchanged), s = Median(search);
  state.counters["update_ms"] = u;
  state.counters["floor_ms"] = f;
  state.counters["unchanged_ms"] = n;
  state.counters["search_ms"] = s;
  state.counters["update/floor"] = u / f;
  state.counters["unchanged/search"] = n / s;
}
BENCHMARK(BM_UpdateOverFloor)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Files();  // made before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
