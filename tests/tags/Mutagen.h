#pragma once
// tests/tags/id3v2_mutagen.py, mutagen's reading and writing of ID3v2 tags, run from the tests.

#include <string>

#include "Shell.h"

namespace id3test {

// The command that runs the script, for its "read" and "write" verbs to follow.
inline std::string Mutagen() {
  return std::string(TESSALINE_PYTHON) + " " + TESSALINE_TAGS_TEST_DIR + "/id3v2_mutagen.py";
}

// What mutagen reads from the file `name`: one line per frame.
inline testing_support::Lines MutagenRead(const std::string& name) {
  return testing_support::RunCommand(Mutagen() + " read " + testing_support::Quote(name));
}

}  // namespace id3test
