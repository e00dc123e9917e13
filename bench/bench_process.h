// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Running the measured programs: spawned with a fixed environment, timed from
// spawn to reaped exit.
#pragma once

#include <string>
#include <vector>

namespace quelbix::bench {

struct Command {
  std::vector<std::string> argv;
  std::string stdin_path;   // empty: inherited
  std::string stdout_path;  // empty: inherited
};

class Runner {
 public:
  explicit Runner(std::vector<std::string> env) : env_(std::move(env)) {}

  // Wall time in seconds. Fails unless the command exits with
  // expected_status, and stops the run (BenchStopped) when a stop signal came
  // meanwhile.
  double Time(const Command& command, int expected_status = 0) const;

  // Peak resident memory in KiB, as `time -f %M` reports it, and the wall time.
  struct Peak {
    long kib = 0;
    double seconds = 0;
  };
  Peak PeakMemory(const std::string& time_program, const std::string& report_path,
                  const std::vector<std::string>& argv) const;

 private:
  std::vector<std::string> env_;
};

}  // namespace quelbix::bench
