// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/bench_stats.h"

#include <algorithm>
#include <cstdio>

namespace quelbix::bench {

// Reduces the samples of a measurement to median, minimum and maximum and formats them for the
// tables. Samples are kept in seconds; Micros scales them when printing. The median sorts a copy,
// so the samples keep the order they were added in, and without samples the three figures are 0.
double Samples::Median() const {
  if (values.empty()) return 0;
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  // An even count averages the middle two: 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5.
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double Samples::Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }

double Samples::Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }

std::string Seconds(const Samples& samples) {
  char text[96];
  std::snprintf(text, sizeof text, "%7.4f s (%.4f-%.4f)", samples.Median(), samples.Min(), samples.Max());
  return text;
}

std::string Micros(const Samples& samples) {
  char text[96];
  std::snprintf(text, sizeof text, "%7.0f us (min %.0f)", samples.Median() * 1e6, samples.Min() * 1e6);
  return text;
}

}  // namespace quelbix::bench
