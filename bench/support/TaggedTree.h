#pragma once
// Benchmark helpers: temporary folders, the bytes of ID3v2.3 and ID3v1.1 tags, the trees of tagged
// MP3s (10 000 or 100 000) that the scan benchmarks search, and the floor they are measured
// against: a bare walk that reads the bytes of each file's tags and nothing else.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// A fresh folder "tessaline-<stem>-XXXXXX" under $TMPDIR (or /tmp), removed with everything in it
// when the object dies.
class TempFolder {
 public:
  explicit TempFolder(const std::string& stem) {
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/tessaline-" + stem + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// An ID3v2.3 text frame in ISO-8859-1: id, 32-bit size, no flags, encoding byte 0, the text.
inline std::string ID3v2Frame(const char* id, const std::string& text) {
  const std::string data = std::string(1, '\0') + text;
  const auto n = static_cast<std::uint32_t>(data.size());
  std::string f = id;
  for (int shift : {24, 16, 8, 0}) f += static_cast<char>((n >> shift) & 0xff);
  return f + std::string(2, '\0') + data;
}

struct TagTexts {
  std::string title, artist, album, track, year, genre, comment;
};

// An ID3v2.3 tag holding the seven frames, the comment in English with no description, followed
// by `padding` zero bytes.
inline std::string ID3v2Tag(const TagTexts& texts, std::size_t padding = 0) {
  const std::string body = ID3v2Frame("TIT2", texts.title) + ID3v2Frame("TPE1", texts.artist) +
                           ID3v2Frame("TALB", texts.album) + ID3v2Frame("TRCK", texts.track) +
                           ID3v2Frame("TYER", texts.year) + ID3v2Frame("TCON", texts.genre) +
                           ID3v2Frame("COMM", std::string("eng") + '\0' + texts.comment) +
                           std::string(padding, '\0');
  const auto n = static_cast<std::uint32_t>(body.size());
  std::string h = "ID3";
  h += '\x03';
  h += std::string(2, '\0');
  for (int shift : {21, 14, 7, 0}) h += static_cast<char>((n >> shift) & 0x7f);
  return h + body;
}

// An ID3v1.1 trailer with a title, an artist, the track in byte 126 and genre 17 (Rock).
inline std::string ID3v1Tag(const std::string& title, const std::string& artist, int track) {
  std::string t = "TAG" + std::string(125, '\0');
  std::copy(title.begin(), title.end(), t.begin() + 3);
  std::copy(artist.begin(), artist.end(), t.begin() + 33);
  t[126] = static_cast<char>(track);
  t[127] = 17;
  return t;
}

// Writes `files` MP3s under `root`, 50 tracks an album and 4 albums an artist:
// "Artist A/Album B/T Track.mp3", each the tone between an ID3v2 tag and an ID3v1 trailer. With
// `fullSize`, each tag has 2 KiB of padding and each file is `fullFileSize` bytes, the tone
// followed by a hole (so the tree takes little disk) and then the trailer. With `empty`, the
// files are empty and lie 1000 to a folder, "Folder F/N.mp3".
inline void WriteTree(const std::string& root, int files, bool fullSize = false, bool empty = false,
                      std::int64_t fullFileSize = 4 * 1024 * 1024) {
  constexpr int Tracks = 50, Albums = 4;
  std::string audio;
  if (!empty) {
    std::ifstream in(std::string(TESSALINE_FIXTURES_DIR) + "/tone.mp3", std::ios::binary);
    audio.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string folder;
  for (int i = 0; i < files; ++i) {
    if (empty) {
      if (i % 1000 == 0) {
        folder = root + "/Folder " + std::to_string(i / 1000 + 1);
        std::filesystem::create_directories(folder);
      }
      std::ofstream(folder + "/" + std::to_string(i + 1) + ".mp3");
      continue;
    }
    const int a = i / (Tracks * Albums) + 1, b = i / Tracks % Albums + 1, t = i % Tracks + 1;
    if (t == 1) {
      folder = root + "/Artist " + std::to_string(a) + "/Album " + std::to_string(b);
      std::filesystem::create_directories(folder);
    }
    const std::string artist = "Artist number " + std::to_string(a);
    const std::string track = std::to_string(t);
    std::ofstream out(folder + "/" + track + " Track.mp3", std::ios::binary);
    out << ID3v2Tag({.title = "A longer title for track " + track,
                     .artist = artist,
                     .album = "Album " + std::to_string(b),
                     .track = track,
                     .year = "2004",
                     .genre = "Rock",
                     .comment = "demo"},
                    fullSize ? 2048 : 0)
        << audio;
    const std::string trailer = ID3v1Tag("Track " + track, artist, t);
    if (fullSize) out.seekp(fullFileSize - static_cast<std::int64_t>(trailer.size()));
    out << trailer;
  }
}

// A tree of WriteTree in a temporary folder, made once per program and removed at exit.
class TaggedTree {
 public:
  // 10 000 files of 3.6 KB: the tone between tags without padding (50 artists).
  static const TaggedTree& Instance() {
    static const TaggedTree tree("scan", 10000, false);
    return tree;
  }
  // 10 000 files as long as songs, 4 MiB each, whose tags have 2 KiB of padding as taggers
  // leave it.
  static const TaggedTree& FullSize() {
    static const TaggedTree tree("scan-full", 10000, true);
    return tree;
  }
  // 100 000 files like Instance's (500 artists): a large collection.
  static const TaggedTree& Large() {
    static const TaggedTree tree("scan-large", 100000, false);
    return tree;
  }
  const std::string& Root() const { return folder_.Path(); }
  int FileCount() const { return files_; }

 private:
  TaggedTree(const std::string& stem, int files, bool fullSize) : folder_(stem), files_(files) {
    WriteTree(Root(), files, fullSize);
  }

  TempFolder folder_;
  int files_;
};

inline bool EndsWithMp3(const char* name) {
  const std::size_t n = std::strlen(name);
  return n >= 4 && strcasecmp(name + n - 4, ".mp3") == 0;
}

// Reads what the two tags of one file occupy: the 10-byte header, the tag it announces, and the
// last 128 bytes.
inline void ReadTagBytes(const std::string& name, std::vector<char>& buffer) {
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

// The floor: a breadth-first walk that reads the tag bytes of every "*.mp3"; the number found.
inline int Floor(const std::string& root) {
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

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace bench
