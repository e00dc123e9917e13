// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Sparse files: the peak memory and time of a strip of a file with 10,
// 10,000 and 1,000,000 holes, with NUL allowed and dropped, beside the dense
// file of the same data, and the blocks the file takes before and after.
#pragma once

#include <vector>

#include "bench/bench_setup.h"

namespace quelbix::bench {

struct HolesRow {
  long holes = 0;
  bool nul_allowed = false;
  long peak_kib = 0;
  double sparse_seconds = 0;
  double dense_seconds = 0;
  // A plain truncate of a fresh copy of the sparse file to the result's
  // length: what the file system takes to free the data past the result.
  double cut_seconds = 0;
  // The floor of each file: its durable rewrite in place, unfiltered,
  // writing as many bytes as its strip keeps (rewrite_in_place --keep
  // --durable), so that what the file system charges for the holes shows
  // apart from what the strip adds.
  double sparse_floor_seconds = 0;
  double dense_floor_seconds = 0;
};

struct HolesResult {
  std::vector<HolesRow> rows;
  bool ok = true;  // every stripped file was right
};

// The title of its rows; --only with a part of it runs them alone.
inline constexpr const char* kSparseTitle = "sparse files";

HolesResult MeasureHoles(const BenchSetup& setup);

}  // namespace quelbix::bench
