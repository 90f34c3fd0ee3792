// TID3v1 per file on a warm cache: 1 000 small MP3-sized files in a temporary folder, each
// benchmark iteration handling the next file in turn.
//   build/bench/id3v1/id3v1_bench

#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TaggedTree.h"
#include "tags/ID3v1.h"

namespace {

constexpr int FileCount = 1000;

// The files, made once and removed at exit. Each holds 4 KiB of audio stand-in and a trailer.
class Corpus {
 public:
  Corpus() : folder_("bench") {
    std::string audio(4096, '\xaa');
    TID3v1 tag;
    tag.SetTitle("A title of some length");
    tag.SetArtist("An artist");
    tag.SetAlbum("An album");
    tag.SetYear("2004");
    tag.SetComment("A comment");
    tag.SetGenreCode(17);
    for (int i = 0; i < FileCount; ++i) {
      names_.push_back(folder_.Path() + "/track" + std::to_string(i) + ".mp3");
      std::ofstream(names_.back(), std::ios::binary) << audio;
      tag.SetTrack(static_cast<std::uint8_t>(i % 200 + 1));
      if (!tag.SaveTag(names_.back())) throw std::runtime_error("cannot make " + names_.back());
    }
  }
  const std::string& Name(std::int64_t i) const { return names_[i % FileCount]; }

 private:
  bench::TempFolder folder_;
  std::vector<std::string> names_;
};

const Corpus& Files() {
  static const Corpus corpus;
  return corpus;
}

void BM_LoadTag(benchmark::State& state) {
  const Corpus& files = Files();
  TID3v1 tag;
  std::int64_t i = 0;
  for (auto _ : state) {
    bool ok = tag.LoadTag(files.Name(i++));
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadTag);

// Every save changes the trailer (the genre flips each pass over the files), so each one writes.
void BM_SaveTag(benchmark::State& state) {
  const Corpus& files = Files();
  TID3v1 tag;
  tag.SetTitle("Another title");
  std::int64_t i = 0;
  for (auto _ : state) {
    tag.SetGenreCode(static_cast<std::uint8_t>((i / FileCount) % 2 ? 18 : 19));
    bool ok = tag.SaveTag(files.Name(i++));
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveTag);

// Saving what the file already holds: read and compare only.
void BM_SaveTagUnchanged(benchmark::State& state) {
  const Corpus& files = Files();
  TID3v1 tag;
  tag.SetTitle("Unchanged");
  for (int i = 0; i < FileCount; ++i) tag.SaveTag(files.Name(i));
  std::int64_t i = 0;
  for (auto _ : state) {
    bool ok = tag.SaveTag(files.Name(i++));
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveTagUnchanged);

}  // namespace

BENCHMARK_MAIN();
