// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/hyperfine_run.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/bench_error.h"

namespace quelbix::bench {

namespace {

// The commands of a comparison, built for one data set.
struct Lines {
  // Parallel vectors: index k in each, statuses included, stands for comparison.commands[k].
  // HyperfineArgs and CheckExitCodes rely on that, so an entry must be added to all four at once.
  std::vector<std::string> commands, prepares, labels;
  std::vector<int> statuses;
  bool any_prepare = false;
};

Lines LinesFor(const Scene& scene, const Comparison& comparison) {
  Lines lines;
  for (const TimedCommand& command : comparison.commands) {
    lines.commands.push_back(command.line(scene));
    // A command without a prepare step still gets an entry, an empty string, which keeps the
    // indexes aligned; HyperfineArgs turns it into `true`.
    lines.prepares.push_back(command.prepare ? command.prepare(scene) : "");
    lines.labels.push_back(command.label);
    lines.statuses.push_back(command.status);
    lines.any_prepare = lines.any_prepare || command.prepare;
  }
  return lines;
}

std::vector<std::string> HyperfineArgs(const BenchSetup& setup, const Comparison& comparison, const Lines& lines,
                                       int round, const std::string& export_path) {
  const BenchOptions& o = setup.options();
  const int runs = TakesMilliseconds(comparison.data) ? o.startup_runs : o.runs;
  // Exit codes are checked from the export, so that --check's 1 is no failure.
  std::vector<std::string> args = {
      "-N", "--style", "none", "--ignore-failure", "--runs", std::to_string(runs), "--export-json", export_path};
  if (comparison.warmup > 0) args.insert(args.end(), {"--warmup", std::to_string(comparison.warmup)});
  // order holds indexes into lines. Both loops below must walk this same order, because hyperfine
  // pairs each --prepare with a command by position.
  const std::vector<int> order = RotatedOrder(static_cast<int>(lines.commands.size()), round);
  // One --prepare per command, in the commands' order, or none at all.
  if (lines.any_prepare)
    for (const int k : order)
      args.insert(args.end(), {"--prepare", lines.prepares[k].empty() ? "true" : lines.prepares[k]});
  for (const int k : order) args.push_back(lines.commands[k]);
  return args;
}

// Gives at most the last 2000 bytes of the log, for the failure message; a log that does not exist
// gives an empty text.
std::string LogTail(const BenchSetup& setup) {
  const std::string log = testing::Exists(setup.LogFile()) ? testing::AsText(testing::ReadFile(setup.LogFile())) : "";
  return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}

}  // namespace

std::vector<Round> TimeComparison(const BenchSetup& setup, const Comparison& comparison, const DataSet& set) {
  const Lines lines = LinesFor(SceneOf(setup, set, comparison.data), comparison);
  const std::string export_path = setup.scratch() / "hyperfine.json";
  std::vector<Round> rounds;
  for (int round = 0; round < setup.options().rounds; ++round) {
    std::fprintf(stderr, "bench: %s, %s, round %d of %d\n", comparison.title.c_str(), set.name.c_str(), round + 1,
                 setup.options().rounds);
    ::unlink(export_path.c_str());
    const int status =
        RunToEnd(setup.options().hyperfine, setup.Options(HyperfineArgs(setup, comparison, lines, round, export_path)));
    // With --ignore-failure a command's own exit code does not make hyperfine fail, so a nonzero
    // status here means that hyperfine itself could not do the run.
    if (status != 0) Fail("hyperfine failed (status " + std::to_string(status) + "):\n" + LogTail(setup));
    // Puts the rotated results back into the order of lines.commands before they are checked,
    // since statuses and labels are in that order.
    rounds.push_back(InOrderOf(lines.commands, ReadHyperfineExport(export_path)));
    CheckExitCodes(rounds.back(), lines.statuses, lines.labels);
  }
  return rounds;
}

}  // namespace quelbix::bench
