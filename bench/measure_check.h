// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// quelbix --check FILE against read_floor FILE, the same pread loop without
// the count, on the same page-cached big file of each data set.
#pragma once

#include <vector>

#include "bench/bench_setup.h"
#include "bench/bench_stats.h"

namespace quelbix::bench {

struct CheckResult {
  Samples check, floor;
  bool ok = true;  // every report named the bytes the default set drops
  double CheckOverFloor() const { return check.Median() / floor.Median(); }
};

// One result per data set, in the order of setup.sets(); prints the table.
std::vector<CheckResult> MeasureCheck(const BenchSetup& setup);

}  // namespace quelbix::bench
