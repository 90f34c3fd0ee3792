#pragma once
// Runs the built tessaline-cli and collects what it printed and its exit status.

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestFiles.h"

extern char** environ;

namespace testing_support {

struct CliResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  std::string out, err;
};

inline int ExitStatus(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
}

inline std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs `prefix` (a wrapper such as setpriv, or nothing), then the program with `args`, with
// standard input from /dev/null and standard output and error into files of `scratch`.
inline CliResult RunCli(std::vector<std::string> args, const TempDir& scratch,
                        std::vector<std::string> prefix = {}) {
  std::vector<std::string> all = prefix;
  all.push_back(TESSALINE_CLI);
  all.insert(all.end(), args.begin(), args.end());
  const std::string out = scratch / "cli.out", err = scratch / "cli.err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv = Argv(all);
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + all[0]);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  return {ExitStatus(wait_status), ReadFile(out), ReadFile(err)};
}

// Runs the program with standard error on a pseudo-terminal (standard output to /dev/null) and
// returns what reached the terminal.
inline CliResult RunCliOnTerminal(std::vector<std::string> args) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty failed");
  std::vector<std::string> all{TESSALINE_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = Argv(all);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(slave, 2);
    close(master);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(slave);
  CliResult result;
  char buffer[4096];
  // Read until the last holder of the terminal's other end has gone (EIO), so the program never
  // waits on a full terminal.
  while (true) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.err.append(buffer, static_cast<std::size_t>(got));
  }
  close(master);
  int wait_status = 0;
  while (waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  result.status = ExitStatus(wait_status);
  return result;
}

}  // namespace testing_support
