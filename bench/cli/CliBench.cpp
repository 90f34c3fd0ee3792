// tessaline-cli scan over 10 000 tagged MP3s on a warm cache, from starting the program to its
// exit with every row written to a file, against the floor of bench/scan: a bare walk that reads
// the same bytes of each file (the ID3v2 header and frames, the last 128 bytes) and nothing else.
//   build/bench/cli/cli_bench
// The tree (50 artists x 4 albums x 50 files, the one bench/scan builds) is made once in $TMPDIR
// and removed at exit. BM_CliScanOverFloor runs the floor, the core's Search and the program in
// turn and reports their medians and the program's ratio to each.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/ConsoleInterface.h"
#include "core/TrackList.h"

extern char** environ;

namespace {

constexpr int Artists = 50, Albums = 4, Tracks = 50;
constexpr int FileCount = Artists * Albums * Tracks;

std::string Frame(const char* id, const std::string& text) {
  std::string data = std::string(1, '\0') + text;
  const auto n = static_cast<std::uint32_t>(data.size());
  std::string f = id;
  for (int shift : {24, 16, 8, 0}) f += static_cast<char>((n >> shift) & 0xff);
  return f + std::string(2, '\0') + data;
}

std::string Tag(int artist, int album, int track) {
  const std::string a = "Artist number " + std::to_string(artist);
  std::string body = Frame("TIT2", "A longer title for track " + std::to_string(track)) +
                     Frame("TPE1", a) + Frame("TALB", "Album " + std::to_string(album)) +
                     Frame("TRCK", std::to_string(track)) + Frame("TYER", "2004") +
                     Frame("TCON", "Rock") + Frame("COMM", std::string("eng") + '\0' + "demo");
  const auto n = static_cast<std::uint32_t>(body.size());
  std::string h = "ID3";
  h += '\x03';
  h += std::string(2, '\0');
  for (int shift : {21, 14, 7, 0}) h += static_cast<char>((n >> shift) & 0x7f);
  return h + body;
}

std::string Trailer(int artist, int track) {
  std::string t = "TAG" + std::string(125, '\0');
  const std::string title = "Track " + std::to_string(track);
  const std::string a = "Artist number " + std::to_string(artist);
  std::copy(title.begin(), title.end(), t.begin() + 3);
  std::copy(a.begin(), a.end(), t.begin() + 33);
  t[126] = static_cast<char>(track);
  t[127] = 17;
  return t;
}

class Tree {
 public:
  Tree() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaline-scan-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::ifstream in(std::string(TESSALINE_FIXTURES_DIR) + "/tone.mp3", std::ios::binary);
    const std::string audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int a = 1; a <= Artists; ++a) {
      for (int b = 1; b <= Albums; ++b) {
        const std::string folder =
            root_ + "/Artist " + std::to_string(a) + "/Album " + std::to_string(b);
        std::filesystem::create_directories(folder);
        for (int t = 1; t <= Tracks; ++t) {
          std::ofstream out(folder + "/" + std::to_string(t) + " Track.mp3", std::ios::binary);
          out << Tag(a, b, t) << audio << Trailer(a, t);
        }
      }
    }
  }
  ~Tree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

const Tree& Files() {
  static const Tree tree;
  return tree;
}

bool EndsWithMp3(const char* name) {
  const std::size_t n = std::strlen(name);
  return n >= 4 && strcasecmp(name + n - 4, ".mp3") == 0;
}

// Reads what the two tags of one file occupy: the 10-byte header, the tag it announces, and the
// last 128 bytes.
void ReadTagBytes(const std::string& name, std::vector<char>& buffer) {
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    unsigned char header[10];
    if (pread(fd, header, 10, 0) == 10 && std::memcmp(header, "ID3", 3) == 0) {
      const std::size_t size = (header[6] << 21) | (header[7] << 14) | (header[8] << 7) | header[9];
      buffer.resize(size);
      benchmark::DoNotOptimize(pread(fd, buffer.data(), size, 10));
    }
    char trailer[128];
    if (st.st_size >= 128) benchmark::DoNotOptimize(pread(fd, trailer, 128, st.st_size - 128));
  }
  close(fd);
}

// The floor: a breadth-first walk that reads the tag bytes of every "*.mp3".
int Floor(const std::string& root) {
  std::deque<std::string> folders{root + "/"};
  std::vector<char> buffer;
  int found = 0;
  while (!folders.empty()) {
    const std::string folder = folders.front();
    folders.pop_front();
    DIR* dir = opendir(folder.c_str());
    if (!dir) continue;
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const std::string name = folder + entry->d_name;
      if (entry->d_type == DT_DIR) {
        folders.push_back(name + "/");
      } else if (EndsWithMp3(entry->d_name)) {
        ReadTagBytes(name, buffer);
        ++found;
      }
    }
    closedir(dir);
  }
  return found;
}

// Runs `tessaline-cli scan root` with its rows going to `rows`; the number of lines written.
long CliScan(const std::string& root, const std::string& rows) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, rows.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string program = TESSALINE_CLI, command = "scan", folder = root;
  char* argv[] = {program.data(), command.data(), folder.data(), nullptr};
  pid_t pid;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  std::ifstream in(rows, std::ios::binary);
  return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
}

std::string RowsFile() { return Files().Root() + ".tsv"; }

void BM_Floor(benchmark::State& state) {
  const Tree& tree = Files();
  for (auto _ : state) {
    if (Floor(tree.Root()) != FileCount) state.SkipWithError("wrong count");
  }
  state.counters["files"] = FileCount;
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliScan(benchmark::State& state) {
  const Tree& tree = Files();
  for (auto _ : state) {
    if (CliScan(tree.Root(), RowsFile()) != FileCount + 1) state.SkipWithError("wrong rows");
  }
  state.counters["files"] = FileCount;
}
BENCHMARK(BM_CliScan)->Unit(benchmark::kMillisecond)->UseRealTime();

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The three in turn, so a busy machine slows them alike: the floor, the core's Search in this
// process (what the program runs, without starting it or printing), and the program; medians and
// the program's ratios to the other two. The row count is checked outside the timing.
void BM_CliScanOverFloor(benchmark::State& state) {
  const Tree& tree = Files();
  cli::TConsoleInterface ui(false);
  core::TTrackList list(ui);
  std::vector<double> floor, search, scan;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(Floor(tree.Root()));
    const auto t1 = Clock::now();
    ui.SetPathText(tree.Root());
    list.Search();
    const auto t2 = Clock::now();
    const long lines = CliScan(tree.Root(), RowsFile());
    const auto t3 = Clock::now();
    if (lines != FileCount + 1 || list.FoundCount() != FileCount) state.SkipWithError("wrong rows");
    floor.push_back(ms(t1 - t0));
    search.push_back(ms(t2 - t1));
    scan.push_back(ms(t3 - t2));
  }
  state.counters["floor_ms"] = Median(floor);
  state.counters["search_ms"] = Median(search);
  state.counters["cli_scan_ms"] = Median(scan);
  state.counters["ratio"] = Median(scan) / Median(floor);
  state.counters["over_search"] = Median(scan) / Median(search);
}
BENCHMARK(BM_CliScanOverFloor)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Files();  // made before any timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(RowsFile());
  return 0;
}
