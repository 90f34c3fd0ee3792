// The floor of the scan benchmarks as a program of its own: walks DIR, reads the tag bytes of
// every "*.mp3" (see bench::Floor) and prints how many it found. The command-line benchmark starts
// it the way it starts tessaline-cli, so both pay for starting a process.
//   scan_floor DIR

#include <cstdio>

#include "TaggedTree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scan_floor DIR\n");
    return 2;
  }
  std::printf("%d\n", bench::Floor(argv[1]));
  return 0;
}
