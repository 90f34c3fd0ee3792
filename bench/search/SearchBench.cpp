// The scan's search over a music collection on a warm cache: 10 000 files in 500 album folders
// (25 artists with 20 albums of 20 tracks each), searched with "*.mp3" and all seven options as
// the main window does, against find(1) reading the size and write time of every match.
//   build/bench/search/search_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "TaggedTree.h"
#include "search/EasyFileSearch.h"

extern char** environ;

namespace {

constexpr int Artists = 25;
constexpr int AlbumsPerArtist = 20;
constexpr int TracksPerAlbum = 20;
constexpr int TrackCount = Artists * AlbumsPerArtist * TracksPerAlbum;

std::string Two(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// The tree, made once and removed at exit.
class Collection {
 public:
  Collection() : folder_("bench") {
    const std::string audio(1000, '\xaa');
    for (int a = 1; a <= Artists; ++a) {
      const std::string artist = Root() + "/Artist Name " + Two(a);
      std::filesystem::create_directory(artist);
      for (int b = 1; b <= AlbumsPerArtist; ++b) {
        const std::string album = artist + "/" + Two(b) + " - The Album Title " + Two(b);
        std::filesystem::create_directory(album);
        for (int t = 1; t <= TracksPerAlbum; ++t) {
          std::ofstream(album + "/" + Two(t) + " - A Track With A Longer Title.mp3",
                        std::ios::binary)
              << audio;
        }
      }
    }
  }
  const std::string& Root() const { return folder_.Path(); }

 private:
  bench::TempFolder folder_;
};

const Collection& Tree() {
  static const Collection tree;
  return tree;
}

void BM_RunSearch(benchmark::State& state) {
  TEasyFileSearch search;
  search.SetRootPath(Tree().Root());
  search.SetFileNames({"*.mp3"});
  search.SetSearchOptions(TOptions::All());
  std::int64_t found = 0;
  std::int64_t bytes = 0;
  search.SetOnFileFound([&](TFileInformations info) {
    ++found;
    bytes += info.Size + info.LastWriteTime.Second + static_cast<std::int64_t>(info.Path.size());
  });
  for (auto _ : state) {
    found = 0;
    if (!search.RunSearch() || found != TrackCount) state.SkipWithError("wrong result");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * TrackCount);
}
BENCHMARK(BM_RunSearch)->Unit(benchmark::kMillisecond);

// find DIR -name '*.mp3' -printf '%s %T@\n' > /dev/null
void BM_Find(benchmark::State& state) {
  const std::string root = Tree().Root();
  const char* argv[] = {"find", root.c_str(), "-name", "*.mp3", "-printf", "%s %T@\n", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid;
    int status = 0;
    if (posix_spawnp(&pid, "find", &actions, nullptr, const_cast<char**>(argv), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("find failed");
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetItemsProcessed(state.iterations() * TrackCount);
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
