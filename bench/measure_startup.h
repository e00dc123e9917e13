// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A 100-byte strip against a do-nothing C program: what starting quelbix
// costs, spawn to exit.
#pragma once

#include "bench/bench_setup.h"
#include "bench/bench_stats.h"

namespace quelbix::bench {

struct StartupResult {
  Samples strip, nothing, version;
  bool ok = false;  // the 100-byte file was stripped right
  double StripOverNothing() const { return strip.Median() / nothing.Median(); }
};

StartupResult MeasureStartup(const BenchSetup& setup);

}  // namespace quelbix::bench
