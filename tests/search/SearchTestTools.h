#pragma once
// Helpers of the search tests: building folder trees and recording what a walk reports.

#include <sys/stat.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "search/EasyFileSearch.h"
#include "search/FileSearch.h"

namespace search_testing {

// Creates the files and folders of `entries` under `root`: a name ending with "/" is a folder,
// any other an empty file. Parents must come first.
inline void MakeTree(const std::string& root, const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    const std::string name = root + "/" + entry;
    if (!entry.empty() && entry.back() == '/') {
      if (mkdir(name.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + name);
    } else {
      testing_support::WriteFile(name, "");
    }
  }
}

// What one walk reported, in order.
struct Recorder {
  std::vector<std::string> folders;      // OnChangeFolder
  std::vector<TFileInformations> found;  // OnFileFound
  std::optional<TStatistics> stats;      // OnStatistics

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TFileInformations& f : found) names.push_back(f.Name);
    return names;
  }
  std::vector<std::string> FullNames() const {
    std::vector<std::string> names;
    for (const TFileInformations& f : found) names.push_back(f.Path + f.Name);
    return names;
  }
  const TFileInformations* Find(const std::string& name) const {
    for (const TFileInformations& f : found) {
      if (f.Name == name) return &f;
    }
    return nullptr;
  }

  void Attach(TFileSearch& walker) {
    walker.OnChangeFolder = [this](std::string path) { folders.push_back(std::move(path)); };
    walker.OnFileFound = [this](TFileInformations info) { found.push_back(std::move(info)); };
    walker.OnStatistics = [this](TStatistics s) { stats = s; };
  }
  void Attach(TEasyFileSearch& search) {
    search.SetOnChangeFolder([this](std::string path) { folders.push_back(std::move(path)); });
    search.SetOnFileFound([this](TFileInformations info) { found.push_back(std::move(info)); });
    search.SetOnStatistics([this](TStatistics s) { stats = s; });
  }
};

}  // namespace search_testing
