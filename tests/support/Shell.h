#pragma once
// Running the independent taggers (mutagen scripts, the TagLib helper) from tests.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

using Lines = std::vector<std::string>;

// `s` as one word for the shell, whatever bytes it holds.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The arguments quoted, each after a blank.
inline std::string Join(const Lines& args) {
  std::string s;
  for (const std::string& a : args) s += " " + Quote(a);
  return s;
}

// Runs a shell command and gives its output lines; a failed command fails the test and gives
// nothing.
inline Lines RunCommand(const std::string& command) {
  Lines lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return lines;
  }
  std::string out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << command << " failed with status " << status;
    return lines;
  }
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether the interpreter `python` can import mutagen, the independent tagger the tests read and
// write with.
inline bool HaveMutagen(const std::string& python) {
  return system((python + " -c 'import mutagen' 2>/dev/null").c_str()) == 0;
}

// Bytes as lower-case hexadecimal digits.
inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

}  // namespace testing_support
