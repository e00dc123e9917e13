// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// quelbix FILE against an unfiltered in-place rewrite and tr -cd, on the same
// freshly copied, page-cached big file of each data set.
#pragma once

#include <vector>

#include "bench/bench_setup.h"
#include "bench/bench_stats.h"

namespace quelbix::bench {

struct BigFileResult {
  Samples strip, rewrite, tr;
  Samples durable;    // the rewrite with the strip's syncs and cut: its floor
  Samples tr_synced;  // tr -cd, then sync -d of its output
  Samples cut;  // ftruncate of a fresh copy to the kept length, alone
  bool quelbix_ok = true;   // quelbix = scalar kernel
  bool tr_ok = true;        // tr -cd = scalar kernel
  bool identical = false;   // quelbix = tr -cd, compared directly
  bool rewrite_ok = true;   // the rewrite left the file unchanged
};

// The ratios the limits judge.
double StripOverDurable(const BigFileResult& r);
double TrSyncedOverStrip(const BigFileResult& r);

// One result per data set, in the order of setup.sets(); prints the table.
std::vector<BigFileResult> MeasureBigFiles(const BenchSetup& setup);

}  // namespace quelbix::bench
