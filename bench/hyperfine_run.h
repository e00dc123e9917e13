// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Times one comparison on one data set with hyperfine -N: --rounds runs of
// hyperfine, the commands' order rotated, each exported as JSON and read
// back in the comparison's order.
#pragma once

#include <vector>

#include "bench/comparisons.h"

namespace quelbix::bench {

// Fails when hyperfine fails or a run exits with another status than its
// command's.
std::vector<Round> TimeComparison(const BenchSetup& setup, const Comparison& comparison, const DataSet& set);

}  // namespace quelbix::bench
