// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A timed comparison as a table (the commands' times and the ratios, one
// column per data set) and as lines of the summary.
#pragma once

#include <string>
#include <vector>

#include "bench/comparisons.h"

namespace quelbix::bench {

struct Measured {
  const Comparison* comparison = nullptr;
  std::vector<const DataSet*> sets;
  std::vector<std::vector<Round>> rounds;  // per set
  std::string skipped;                     // why it was not timed; empty when it was
};

void PrintTable(const BenchSetup& setup, const Measured& measured);

// The ratios with a limit or in_summary, with their verdicts.
void PrintSummaryLines(const Measured& measured);

}  // namespace quelbix::bench
