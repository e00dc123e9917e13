// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Starting the built programs as child processes, with a clean environment.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace quelbix::testing {

struct ChildOptions {
  std::vector<std::string> args;  // after the program
  std::vector<std::string> env;   // NAME=VALUE added to a display-free copy
  std::string cwd;                // empty: the test's own
  std::string output_path;        // stdout and stderr go here; empty: /dev/null
  std::string input_path;         // stdin comes from here; empty: /dev/null
};

class Child {
 public:
  Child(const std::string& program, const ChildOptions& options);
  ~Child();  // kills a child still running
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the end; the exit status, or 128 + N for a child killed by N.
  int Wait();
  // True once the child has ended (then Wait returns at once).
  bool Ended();
  void Signal(int signal_number) const;
  // After Wait: the signal that ended the child, 0 when it exited (an exit
  // status of 128 + N is not a death by N).
  int KilledBy() const { return signal_; }

 private:
  void Reaped(int status);

  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  int signal_ = 0;
};

// The folder of the built programs: $QUELBIX_BIN_DIR.
std::string BinDir();

// Polls until predicate holds or timeout passes; returns the predicate's last answer.
template <typename Predicate>
bool PollUntil(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    struct timespec pause {
      0, 5'000'000
    };
    ::nanosleep(&pause, nullptr);
  }
  return true;
}

// The pid of the one child of pid (the program under strace).
pid_t OnlyChildOf(pid_t pid);

// How many lines of the file at path hold needle.
int CountInFile(const std::string& path, const std::string& needle);

// True while pid waits for an flock (a "->" line of /proc/locks).
bool BlockedOnFlock(pid_t pid);

}  // namespace quelbix::testing
