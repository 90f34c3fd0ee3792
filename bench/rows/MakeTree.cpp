// Writes the tree the scan benchmarks search into a folder of one's choice, for measurements by
// hand: FILES tagged MP3s of 3.6 KB, 50 to an album folder, or with --empty FILES empty ones,
// 1000 to a folder (see bench::WriteTree).
//   make_tree DIR FILES [--empty]
//   /usr/bin/time -v tessaline-cli scan DIR > /dev/null     # "Maximum resident set size"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TaggedTree.h"

int main(int argc, char** argv) {
  const bool empty = argc == 4 && std::strcmp(argv[3], "--empty") == 0;
  const int files = argc >= 3 ? std::atoi(argv[2]) : 0;
  if ((argc != 3 && !empty) || files <= 0) {
    std::fprintf(stderr, "usage: make_tree DIR FILES [--empty]\n");
    return 2;
  }
  bench::WriteTree(argv[1], files, false, empty);
  std::printf("%s: %d %s files\n", argv[1], files, empty ? "empty" : "tagged");
  return 0;
}
