// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// In-process, so that no process start is counted: the strip against the
// rewrite loop at each block size, then every kernel at the default block.
#pragma once

#include "bench/bench_setup.h"

namespace quelbix::bench {

void MeasureSweep(const BenchSetup& setup);

}  // namespace quelbix::bench
