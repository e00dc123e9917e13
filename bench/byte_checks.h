// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What the timing cannot see: that the programs timed give the right bytes.
// One untimed run of each on the benchmark's own data, compared byte for
// byte with the scalar kernel's result.
#pragma once

#include "bench/bench_setup.h"

namespace quelbix::bench {

// Prints one line per data set; true when every result was right.
bool CheckBytes(const BenchSetup& setup);

}  // namespace quelbix::bench
