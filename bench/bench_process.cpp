// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/bench_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "bench/bench_error.h"

namespace quelbix::bench {

namespace {

// Spawns a command with its redirections and times it from just before the spawn until it is
// reaped. PeakMemory puts an outside time program in front of the command, runs that through Time
// and reads the report it leaves. The pointer arrays for posix_spawn borrow the strings of the
// Command and of env_, so those must stay unchanged until the spawn returns.
std::vector<char*> NullTerminated(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// posix_spawn's redirections, freed on every way out.
class FileActions {
 public:
  // The opens are only recorded here and take place in the child. An empty path records nothing,
  // so the child keeps the parent's descriptor.
  explicit FileActions(const Command& command) {
    posix_spawn_file_actions_init(&actions_);
    if (!command.stdin_path.empty())
      posix_spawn_file_actions_addopen(&actions_, 0, command.stdin_path.c_str(), O_RDONLY, 0);
    if (!command.stdout_path.empty())
      posix_spawn_file_actions_addopen(&actions_, 1, command.stdout_path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  // A copy would destroy the same actions twice.
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

int WaitFor(pid_t pid) {
  int status = 0;
  // A signal handler can interrupt the wait; without the retry the child would be left running and
  // unreaped.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string CommandLine(const Command& command) {
  std::string line;
  for (const std::string& a : command.argv) line += a + " ";
  return line;
}

}  // namespace

double Runner::Time(const Command& command, int expected_status) const {
  std::vector<char*> argv = NullTerminated(command.argv);
  std::vector<char*> envp = NullTerminated(env_);
  const FileActions actions(command);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  // posix_spawn returns its error number, so it is passed on explicitly. It does not search PATH:
  // argv[0] has to be a path.
  if (const int error = ::posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), envp.data()))
    FailErrno("spawn " + command.argv[0], error);
  const int status = WaitFor(pid);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Comes before the status check, so that a child ended by the same Ctrl-C is reported as a stop
  // and not as a failed command.
  CheckStop();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected_status)
    Fail("command failed (status " + std::to_string(status) + "): " + CommandLine(command));
  return seconds;
}

Runner::Peak Runner::PeakMemory(const std::string& time_program, const std::string& report_path,
                                const std::vector<std::string>& argv) const {
  Command command;
  command.argv = {time_program, "-f", "%M", "-o", report_path};
  command.argv.insert(command.argv.end(), argv.begin(), argv.end());
  Peak peak;
  peak.seconds = Time(command);
  std::ifstream report(report_path);
  // Only the last line that isn't empty counts as the figure; with no such line atol yields 0.
  std::string line, last;
  while (std::getline(report, line))
    if (!line.empty()) last = line;
  ::unlink(report_path.c_str());
  peak.kib = std::atol(last.c_str());
  return peak;
}

}  // namespace quelbix::bench
