// Soak run over the core: Update with both tags and Remove, in turn, over a collection of copies
// of the tone, many times. Prints the process's open descriptors and memory after the first scan
// and after every command, and checks at the end that every file is the bare tone again.
//
//   soak_run FOLDER FILES ROUNDS
//
// FOLDER must be empty or missing; it gets FILES copies of tests/fixtures/tone.mp3 in folders of
// 100. A round is one Update (both tags, new texts in every row) and one Remove (both tags).
// Exit status 0 when every command listed every file, every file ended as the tone and no
// temporary file was left; 1 otherwise.
#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/BatchCommands.h"
#include "core/Scan.h"
#include "core/TrackList.h"

namespace {

// Answers Yes to the Remove question and counts every other message box.
class QuietUserInterface : public core::TUserInterface {
 public:
  int unexpected = 0;
  std::string path;

  core::TAnswer MessageBox(const std::string& text, const std::string&, core::TButtons buttons,
                           core::TIcon) override {
    if (buttons == core::TButtons::YesNo) return core::TAnswer::Yes;
    std::fprintf(stderr, "message: %s\n", text.c_str());
    ++unexpected;
    return core::TAnswer::OK;
  }
  void FocusControl(core::TFocusTarget) override {}
  void SetLabel(core::TLabel, const std::string&) override {}
  void SetProgress(core::TProgressBar, int) override {}
  std::string PathText() const override { return path; }
  void SetPathText(const std::string& text) override { path = text; }
  void ShellOpen(const std::string&) override {}
};

int OpenDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (const dirent* e = readdir(dir))
      if (e->d_name[0] != '.') ++count;
    closedir(dir);
    --count;  // the listing's own
  }
  return count;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0 && line[std::string(key).size()] == ':')
      return std::atol(line.c_str() + std::string(key).size() + 1);
  return -1;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: soak_run FOLDER FILES ROUNDS\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int files = std::atoi(argv[2]);
  const int rounds = std::atoi(argv[3]);
  const std::string tone = ReadAll(TESSALINE_FIXTURES_DIR "/tone.mp3");
  std::filesystem::create_directories(folder);
  for (int i = 0; i < files; ++i) {
    char sub[16], name[32];
    std::snprintf(sub, sizeof sub, "/%03d", i / 100);
    std::snprintf(name, sizeof name, "/%05d.mp3", i);
    std::filesystem::create_directories(folder + sub);
    std::ofstream(folder + sub + name, std::ios::binary) << tone;
  }

  QuietUserInterface ui;
  ui.path = folder;
  core::TTrackList list;
  core::TScan scan(list, ui);
  core::TBatchCommands commands(list, ui, scan);
  scan.Search();
  bool ok = list.FoundCount() == files;
  std::printf("%-6s %-7s %8s %5s %10s %10s\n", "round", "command", "seconds", "fds", "rss_kb",
              "peak_kb");
  auto report = [&](int round, const char* command, double seconds) {
    std::printf("%-6d %-7s %8.2f %5d %10ld %10ld\n", round, command, seconds, OpenDescriptors(),
                StatusKb("VmRSS"), StatusKb("VmHWM"));
    std::fflush(stdout);
    if (list.FoundCount() != files) {
      std::fprintf(stderr, "round %d: %d files listed\n", round, list.FoundCount());
      ok = false;
    }
  };
  report(0, "scan", 0);

  for (int round = 1; round <= rounds; ++round) {
    for (int r = 1; r <= list.FoundCount(); ++r) {
      const std::string n = std::to_string(round) + "." + std::to_string(r);
      list.SetCell(core::colArtist, r, "Artist " + n);
      list.SetCell(core::colTitle, r, "Title " + n);
      list.SetCell(core::colAlbum, r, "Album " + std::to_string(round));
      list.SetCell(core::colYear, r, std::to_string(2000 + round));
      list.SetCell(core::colGenre, r, "Rock");
      list.SetCell(core::colTrack, r, std::to_string(r));
      list.SetCell(core::colComment, r, "Soak " + n);
    }
    auto start = std::chrono::steady_clock::now();
    commands.Update({.ID3v1 = true, .ID3v2 = true});
    auto seconds = [&] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    report(round, "update", seconds());
    if (list.Cell(core::colTitle, files) !=
            "Title " + std::to_string(round) + "." + std::to_string(files) ||
        list.Cell(core::colID3, 1) != "V1V2") {
      std::fprintf(stderr, "round %d: the update did not read back\n", round);
      ok = false;
    }
    start = std::chrono::steady_clock::now();
    commands.Remove({.ID3v1 = true, .ID3v2 = true});
    report(round, "remove", seconds());
  }

  int damaged = 0, leftovers = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.is_directory()) continue;
    if (e.path().extension() != ".mp3") {
      ++leftovers;
    } else if (ReadAll(e.path()) != tone) {
      ++damaged;
    }
  }
  std::printf("files %d, not the tone at the end %d, temporary files left %d, messages %d\n", files,
              damaged, leftovers, ui.unexpected);
  return ok && damaged == 0 && leftovers == 0 && ui.unexpected == 0 ? 0 : 1;
}
