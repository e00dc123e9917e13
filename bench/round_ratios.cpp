// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/round_ratios.h"

namespace quelbix::bench {

std::vector<int> RotatedOrder(int count, int round) {
  // With three commands, round 1 gives 1, 2, 0 and round 3 is back at 0, 1, 2.
  std::vector<int> order;
  for (int k = 0; k < count; ++k) order.push_back((round + k) % count);
  return order;
}

double RatioOf(const Round& round, const Ratio& ratio) {
  double numerator = round.at(ratio.numerator).median;
  // A negative minus means nothing is taken off. With medians 5, 1 and 2 for numerator, minus and
  // denominator, the ratio is (5 - 1) / 2 = 2.
  if (ratio.minus >= 0) numerator -= round.at(ratio.minus).median;
  return numerator / round.at(ratio.denominator).median;
}

Samples RatioOverRounds(const std::vector<Round>& rounds, const Ratio& ratio) {
  Samples samples;
  for (const Round& round : rounds) samples.Add(RatioOf(round, ratio));
  return samples;
}

// Once set_limits has entries, limit is ignored, and a set beyond them makes at() throw.
std::optional<Measure> LimitOn(const Ratio& ratio, std::size_t set) {
  if (ratio.set_limits.empty()) return ratio.limit;
  return ratio.set_limits.at(set);
}

Samples PooledTimes(const std::vector<Round>& rounds, int command) {
  Samples samples;
  for (const Round& round : rounds)
    for (const double time : round.at(command).times) samples.Add(time);
  return samples;
}

}  // namespace quelbix::bench
