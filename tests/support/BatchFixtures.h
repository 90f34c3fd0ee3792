#pragma once
// Fixtures for the batch command tests: a small collection of tagged copies of the tone fixture,
// a user interface that logs every progress step, and views of what the files hold.

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedUserInterface.h"
#include "TagBytes.h"
#include "TestFiles.h"
#include "core/TrackList.h"

namespace testing_support {

inline const std::string& ToneAudio() {
  static const std::string audio = ReadFile(TESSALINE_FIXTURES_DIR "/tone.mp3");
  return audio;
}

// An MP3 file holding the tone, with an ID3v2.3 tag (artist and title) and/or an ID3v1 trailer.
inline void WriteMp3(const std::string& name, const std::string& artist, const std::string& title,
                     bool v1 = true, bool v2 = true) {
  std::string bytes;
  if (v2) bytes += ID3v23Tag({{"TPE1", artist}, {"TIT2", title}});
  bytes += ToneAudio();
  if (v1) bytes += ID3v1Trailer(title, artist, "", "", "", 0, 255);
  WriteFile(name, bytes);
}

// The bytes between the ID3v2 tag and the ID3v1 trailer.
inline std::string AudioOf(const std::string& bytes) {
  std::size_t begin = 0, end = bytes.size();
  if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
    std::size_t size = 0;
    for (int i = 6; i < 10; ++i) size = size << 7 | (static_cast<unsigned char>(bytes[i]) & 0x7F);
    begin = 10 + size;
  }
  if (end >= begin + 128 && bytes.compare(end - 128, 3, "TAG") == 0) end -= 128;
  return begin <= end ? bytes.substr(begin, end - begin) : std::string();
}

// Every entry under `root`, as paths relative to it ("a", "a/x.mp3"), folders included.
inline std::set<std::string> EntriesUnder(const std::string& root) {
  std::set<std::string> entries;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    entries.insert(std::filesystem::relative(e.path(), root).string());
  return entries;
}

// Entries under `root` left behind by an interrupted write: a save's or a copy's temporary file
// (".tessaline-" and eight letters and digits), or a "<name>~".
inline std::vector<std::string> LeftoversUnder(const std::string& root) {
  std::vector<std::string> left;
  for (const std::string& e : EntriesUnder(root)) {
    const std::string name = std::filesystem::path(e).filename().string();
    if (name.ends_with("~") || name.starts_with(".tessaline-")) left.push_back(e);
  }
  return left;
}

// Logs every progress step of every bar.
class RecordingUserInterface : public ScriptedUserInterface {
 public:
  std::vector<std::pair<core::TProgressBar, int>> steps;  // (bar, position)
  void SetProgress(core::TProgressBar bar, int position) override {
    steps.emplace_back(bar, position);
    ScriptedUserInterface::SetProgress(bar, position);
  }
  // The positions bar `bar` took, in order.
  std::vector<int> Steps(core::TProgressBar bar) const {
    std::vector<int> positions;
    for (const auto& [b, p] : steps)
      if (b == bar) positions.push_back(p);
    return positions;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const Message& m : messages) captions.push_back(m.caption);
    return captions;
  }
};

// Column values of rows 1 to FoundCount.
inline std::vector<std::string> Column(const core::TTrackList& list, int col) {
  std::vector<std::string> cells;
  for (int r = 1; r <= list.FoundCount(); ++r) cells.emplace_back(list.Cell(col, r));
  return cells;
}

}  // namespace testing_support
