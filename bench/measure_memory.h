// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A strip's peak memory (maximum resident set, `time -f %M`) for the big
// text-like file and for one past 4 GiB.
#pragma once

#include "bench/bench_setup.h"

namespace quelbix::bench {

struct MemoryResult {
  long peak_big_kib = 0;  // the big file of the options' size
  long peak_4g_kib = 0;   // when measured
  bool measured_4g = false;
  bool ok = false;  // every stripped file was right
};

MemoryResult MeasureMemory(const BenchSetup& setup);

}  // namespace quelbix::bench
