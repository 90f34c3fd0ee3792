#pragma once
// Test helpers: a private temporary folder per test and whole-file byte access.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

namespace testing_support {

// Batch journals of every test program (and of the programs it starts) go to the build folder,
// never to the user's own state folder. A test of recovery sets its own.
inline const bool kTestStateFolder = [] {
  return setenv("XDG_STATE_HOME", TESSALINE_TEST_STATE_DIR, 1) == 0;
}();

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the object dies.
// Each test gets its own, so tests can run in parallel.
class TempDir {
 public:
  TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaline-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The full name of `relative` inside the folder.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

// A state folder of the test's own while the object lives: $XDG_STATE_HOME points into a fresh
// folder, and back to the build folder's when it dies.
class ScopedStateFolder {
 public:
  ScopedStateFolder() { setenv("XDG_STATE_HOME", dir_.path().c_str(), 1); }
  ~ScopedStateFolder() { setenv("XDG_STATE_HOME", TESSALINE_TEST_STATE_DIR, 1); }
  ScopedStateFolder(const ScopedStateFolder&) = delete;
  ScopedStateFolder& operator=(const ScopedStateFolder&) = delete;

 private:
  TempDir dir_;
};

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool IsRoot() { return geteuid() == 0; }

// The names of the entries of `folder`, in order.
inline std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace testing_support
