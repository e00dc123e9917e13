// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

// Starts a program with posix_spawn under a filtered environment and redirected streams, then
// tracks it until waitpid has collected its status. Wait blocks and Ended polls, and both hand the
// raw status to Reaped, which caches it because a child can be collected just once. The free
// functions below read /proc or plain text files, so a test can watch what a child is doing from
// outside.
extern char** environ;

namespace quelbix::testing {

namespace {

// The variables that would let a child reach a display or other settings.
constexpr std::string_view kDropped[] = {"DISPLAY=",         "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                                         "XDG_CONFIG_DIRS=", "XDG_RUNTIME_DIR=", "QUELBIX_SETTINGS_DIR="};

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    bool dropped = false;
    // Each prefix ends in '=', so a variable whose name merely begins with DISPLAY is kept.
    for (std::string_view prefix : kDropped) dropped = dropped || text.starts_with(prefix);
    if (!dropped) env.emplace_back(text);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The result points into the strings, so they must outlive it and stay unchanged. The closing null
// marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

Child::Child(const std::string& program, const ChildOptions& options) {
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_strings = ChildEnvironment(options.env);
  std::vector<char*> argv = Pointers(argv_strings);
  std::vector<char*> envp = Pointers(env_strings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string output = options.output_path.empty() ? "/dev/null" : options.output_path;
  const std::string input = options.input_path.empty() ? "/dev/null" : options.input_path;
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Duplicating descriptor 1 makes both streams share one open file, so their output lands in the
  // order written.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Actions run in order: relative stream paths resolve in the parent's folder, a relative program
  // path in cwd.
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error instead of setting errno. Throwing here means the destructor
  // never runs with pid_ still -1.
  if (error != 0) throw std::runtime_error("cannot start " + program);
}

Child::~Child() {
  if (!reaped_ && !Ended()) {
    ::kill(pid_, SIGKILL);
    // Collects the killed child, which would otherwise remain as a zombie.
    Wait();
  }
}

int Child::Wait() {
  if (!reaped_) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0)
      if (errno != EINTR) throw std::runtime_error("waitpid: " + std::to_string(errno));
    Reaped(status);
  }
  return status_;
}

void Child::Reaped(int status) {
  reaped_ = true;
  signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // Exit 3 gives 3; SIGKILL gives 128 + 9 = 137. An exit with 137 looks the same here, but leaves
  // signal_ at 0.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Child::Ended() {
  if (reaped_) return true;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child runs.
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  Reaped(status);
  return true;
}

void Child::Signal(int signal_number) const { ::kill(pid_, signal_number); }

std::string BinDir() {
  const char* dir = std::getenv("QUELBIX_BIN_DIR");
  if (dir == nullptr) throw std::runtime_error("QUELBIX_BIN_DIR is not set");
  return dir;
}

bool BlockedOnFlock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  std::string line;
  // Built in steps: g++ 12 -O2 gives a false -Wrestrict on " " + s + " ".
  std::string pid_text = " ";
  pid_text += std::to_string(pid);
  // The spaces on both sides keep pid 12 from matching 123.
  pid_text += ' ';
  while (std::getline(locks, line))
    if (line.find("-> FLOCK") != std::string::npos && line.find(pid_text) != std::string::npos) return true;
  return false;
}

pid_t OnlyChildOf(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  // Stays 0 when the list is empty or cannot be opened.
  pid_t child = 0;
  children >> child;
  return child;
}

int CountInFile(const std::string& path, const std::string& needle) {
  std::ifstream in(path);
  std::string line;
  int count = 0;
  // Counts lines, not occurrences; an unreadable file gives 0.
  while (std::getline(in, line))
    if (line.find(needle) != std::string::npos) ++count;
  return count;
}

}  // namespace quelbix::testing
