// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// How the benchmark gives up: an error unwinds to main, so the scratch folder
// goes with its owner, and a stop signal is noticed between steps.
#pragma once

#include <stdexcept>
#include <string>

namespace quelbix::bench {

class BenchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// SIGINT, SIGTERM or SIGHUP arrived (platform::StopSignals is in force).
class BenchStopped : public std::runtime_error {
 public:
  explicit BenchStopped(int signal_number)
      : std::runtime_error("stopped by signal " + std::to_string(signal_number)), signal_number_(signal_number) {}
  int signal_number() const { return signal_number_; }

 private:
  int signal_number_;
};

[[noreturn]] void Fail(const std::string& what);
// Fail with the system's text for errnum (errno when 0).
[[noreturn]] void FailErrno(const std::string& what, int errnum = 0);
// Throws BenchStopped once a stop signal has come.
void CheckStop();

}  // namespace quelbix::bench
