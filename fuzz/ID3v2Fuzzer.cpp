// libFuzzer target: the input as an MP3 file for TID3v2 (see CheckID3v2 in FuzzTargets.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"
#include "ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFolder folder;
  const std::string problem =
      fuzz::CheckID3v2(std::string_view(reinterpret_cast<const char*>(data), size), folder.path());
  if (!problem.empty()) {
    std::fprintf(stderr, "CheckID3v2: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
