// TID3v2 timings. A save against the floor it cannot beat: copying the same file through a
// temporary file and a rename, flushed to disk the same way.
//   build/bench/id3v2/id3v2_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/SaveFile.h"
#include "tags/ID3v2.h"

namespace {

// A folder of its own on the disk $TMPDIR (or /tmp) is on.
class BenchDir {
 public:
  BenchDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaline-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~BenchDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string Be32(std::uint32_t v, int bits = 8) {
  const std::uint32_t mask = (1u << bits) - 1;
  return {static_cast<char>((v >> (3 * bits)) & mask), static_cast<char>((v >> (2 * bits)) & mask),
          static_cast<char>((v >> bits) & mask), static_cast<char>(v & mask)};
}

// An MP3-sized file: a tag with the seven fields and a 100 KB picture, then `audioBytes` of noise.
void MakeFile(const std::string& name, std::size_t audioBytes) {
  using namespace std::string_literals;
  const std::string picture = "APIC"s + Be32(100000) + "\0\0"s + std::string(100000, '\x89');
  std::string audio(audioBytes, '\0');
  std::mt19937 random(1);
  for (char& c : audio) c = static_cast<char>(random());
  // A tag holding only the picture first; the save carries it behind the seven frames.
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      << "ID3\x03\0\0"s << Be32(static_cast<std::uint32_t>(picture.size()), 7) << picture << audio;
  TID3v2 tag;
  tag.SetTitle("A title of some length");
  tag.SetArtist("An artist");
  tag.SetAlbum("An album");
  tag.SetTrack(7);
  tag.SetYear("1999");
  tag.SetGenre("Rock");
  tag.SetComment("A comment");
  if (!tag.SaveTag(name) || !tag.LoadTag(name) || tag.TagLength < 100000) std::abort();
}

constexpr std::size_t kFiveMegabytes = 5 << 20;

void BM_LoadTag(benchmark::State& state) {
  BenchDir dir;
  MakeFile(dir / "a.mp3", 1 << 20);
  TID3v2 tag;
  for (auto _ : state) {
    if (!tag.LoadTag(dir / "a.mp3")) state.SkipWithError("LoadTag failed");
    benchmark::DoNotOptimize(tag.Title);
  }
}
BENCHMARK(BM_LoadTag);

// Copies `name` through a temporary file (platform::TSaveFile, as a save writes), flushed to
// disk and renamed over the file: what any safe rewrite of the whole file costs at least.
bool CopyThroughTemporary(const std::string& name) {
  platform::File source;
  platform::TSaveFile out(name);
  return source.Open(name, platform::File::Mode::Read) && out.Open() && out.CopyFrom(source, 0) &&
         out.Commit();
}

// Each iteration: a save that changes the title, the plain copy of the same file, and a save
// that changes nothing. Interleaved, so that the machine's load weighs on all three alike; the
// counters are medians over the iterations, which other processes' disk bursts barely move.
void BM_SaveTagAgainstCopy5MB(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  BenchDir dir;
  const std::string name = dir / "a.mp3";
  MakeFile(name, kFiveMegabytes);
  TID3v2 tag;
  tag.LoadTag(name);
  bool flip = false;
  std::vector<double> save, copy, unchanged;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    tag.SetTitle((flip = !flip) ? "One title" : "Another title");
    auto t0 = Clock::now();
    bool ok = tag.SaveTag(name);
    auto t1 = Clock::now();
    ok = CopyThroughTemporary(name) && ok;
    auto t2 = Clock::now();
    ok = tag.SaveTag(name) && ok;
    auto t3 = Clock::now();
    if (!ok) state.SkipWithError("save or copy failed");
    save.push_back(ms(t1 - t0));
    copy.push_back(ms(t2 - t1));
    unchanged.push_back(ms(t3 - t2));
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double s = median(save), c = median(copy), u = median(unchanged);
  state.counters["save_ms"] = s;
  state.counters["copy_ms"] = c;
  state.counters["unchanged_ms"] = u;
  state.counters["save/copy"] = s / c;
  state.counters["unchanged/copy"] = u / c;
}
BENCHMARK(BM_SaveTagAgainstCopy5MB)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
