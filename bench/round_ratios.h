// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// hyperfine runs each command's runs as one block, so a drift of the machine
// favours whichever ran first. The benchmark therefore runs a comparison in
// rounds, the commands' order rotated from round to round, takes each
// ratio per round and prints the median of the rounds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_limits.h"
#include "bench/bench_stats.h"
#include "bench/hyperfine_results.h"

namespace quelbix::bench {

// One round's results, in the order of the comparison's commands.
using Round = std::vector<CommandTimes>;

// commands[numerator] / commands[denominator], by their medians. With minus,
// that command's median is taken off the numerator's first.
struct Ratio {
  std::string label{};
  int numerator = 0;
  int denominator = 1;
  std::string note{};
  std::optional<Measure> limit{};  // judged, and named in the summary
  int minus = -1;
  bool in_summary = false;  // named in the summary without a limit
  // When a comparison's data sets are held to different figures: one limit
  // per data set, in the order of the table's columns (instead of limit).
  std::vector<Measure> set_limits{};
};

// The limit ratio is judged by on the comparison's data set number set.
std::optional<Measure> LimitOn(const Ratio& ratio, std::size_t set);

// The order in which round runs count commands: 0..count-1 rotated left by
// round, so each command leads in turn.
std::vector<int> RotatedOrder(int count, int round);

double RatioOf(const Round& round, const Ratio& ratio);
// The ratio of each round.
Samples RatioOverRounds(const std::vector<Round>& rounds, const Ratio& ratio);
// Every run of one command, all rounds together.
Samples PooledTimes(const std::vector<Round>& rounds, int command);

}  // namespace quelbix::bench
