// Every input of fuzz/corpus/<target>/ goes through the check its fuzz program runs, so what the
// fuzzers once found stays fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "TestFiles.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// Lists the regular files of the target's corpus folder, sorted by path so inputs replay in the
// same order on every run; subfolders are skipped, and a missing folder makes directory_iterator
// throw.
std::vector<std::filesystem::path> Corpus(const std::string& target) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TESSALINE_FUZZ_CORPUS) + "/" + target))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// An empty corpus fails the test rather than passing silently. A check returns "" on success and
// any other text as the failure, printed with the file's name; EXPECT lets the remaining files
// still run.
void Replay(const std::string& target, const std::function<std::string(std::string_view)>& check) {
  const auto files = Corpus(target);
  ASSERT_FALSE(files.empty()) << "no corpus for " << target;
  for (const auto& file : files) {
    EXPECT_EQ(check(ReadFile(file)), "") << file.filename();
  }
}

TEST(FuzzCorpus, ID3v1) {
  // One scratch folder serves every input of this target.
  TempDir dir;
  Replay("id3v1", [&](std::string_view in) { return fuzz::CheckID3v1(in, dir.path()); });
}

TEST(FuzzCorpus, ID3v2) {
  TempDir dir;
  Replay("id3v2", [&](std::string_view in) { return fuzz::CheckID3v2(in, dir.path()); });
}

TEST(FuzzCorpus, Mask) { Replay("mask", fuzz::CheckMask); }

}  // namespace
