// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What hyperfine --export-json wrote: per command its run times and exit
// codes. A file that is not such an export fails the run (BenchError).
#pragma once

#include <string>
#include <vector>

namespace quelbix::bench {

inline constexpr int kNoExitCode = -1;  // the run ended by a signal

struct CommandTimes {
  std::string command;
  double median = 0;            // seconds
  std::vector<double> times;    // seconds, one per run
  std::vector<int> exit_codes;  // one per run; kNoExitCode for a signal
};

// The commands in the export's order.
std::vector<CommandTimes> ReadHyperfineExport(const std::string& path);

// results put in the order of lines, matched by command line, so a round run
// in a rotated order reads like any other. Fails when a line has no result.
std::vector<CommandTimes> InOrderOf(const std::vector<std::string>& lines, const std::vector<CommandTimes>& results);

// Fails unless every run of results[i] exited with statuses[i]; the message
// names labels[i].
void CheckExitCodes(const std::vector<CommandTimes>& results, const std::vector<int>& statuses,
                    const std::vector<std::string>& labels);

}  // namespace quelbix::bench
