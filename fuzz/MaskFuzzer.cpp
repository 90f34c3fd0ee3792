// libFuzzer target: TMask compile and match (see CheckMask in FuzzTargets.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem =
      fuzz::CheckMask(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "CheckMask: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
