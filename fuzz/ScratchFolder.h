#pragma once
// The private folder a fuzz program writes its input files into, removed when the program ends.

#include <filesystem>
#include <string>

#include "FuzzTargets.h"

namespace fuzz {

class ScratchFolder {
 public:
  ScratchFolder() : path_(MakeScratchFolder()) {}
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace fuzz
