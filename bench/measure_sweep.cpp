// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/measure_sweep.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "bench/bench_error.h"
#include "bench/bench_files.h"
#include "bench/bench_stats.h"
#include "bench/rewrite_in_place.h"
#include "settings/char_table.h"
#include "strip/kernels/kernel_table.h"
#include "strip/strip_file.h"

namespace quelbix::bench {

namespace {

template <typename Step>
double SecondsOf(Step step) {
  // A steady clock, because a change of the system time during a step would distort a wall-clock
  // difference.
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// StripFile with the given kernel, on a fresh copy; checks the result.
double TimeStrip(const BenchSetup& setup, const DataSet& set, std::size_t block, const KernelInfo& kernel) {
  // The copy is made before the clock starts, and the checks below come after it has stopped, so
  // only StripFile itself is counted.
  FreshCopy(set.master, setup.WorkFile(), setup.options().sync);
  StripOptions options(kernel);
  options.block_size = block;
  StripOutcome outcome;
  // SecondsOf drops what the step returns, so the outcome comes out through the captured
  // reference.
  const double seconds = SecondsOf([&] { outcome = StripFile(setup.WorkFile().c_str(), DefaultSet(), options); });
  if (outcome.status != StripStatus::kStripped) Fail("strip failed: " + outcome.message);
  if (!FileEquals(setup.WorkFile(), set.expected)) Fail("sweep: wrong result at block " + std::to_string(block));
  CheckStop();
  return seconds;
}

// Prepared just as in TimeStrip, so that both start from the same state. No durable length is
// passed, so the rewrite does no write-back, sync or cut, and with every block put back where it
// was there is no result to compare.
double TimeRewrite(const BenchSetup& setup, const DataSet& set, std::size_t block) {
  FreshCopy(set.master, setup.WorkFile(), setup.options().sync);
  int error = 0;
  const double seconds = SecondsOf([&] { error = RewriteInPlace(setup.WorkFile().c_str(), block); });
  if (error != 0) FailErrno("rewrite", error);
  CheckStop();
  return seconds;
}

// Prints one row per block size and, within it, three columns per big data set: the strip, the
// rewrite and their ratio.
void SweepBlockSizes(const BenchSetup& setup) {
  const int runs = setup.options().runs;
  std::printf("%-10s", "block");
  for (const DataSet& s : setup.big_sets())
    std::printf(" %13s %13s %7s", ("strip " + s.name.substr(0, 6)).c_str(), ("rewrite " + s.name.substr(0, 6)).c_str(),
                "ratio");
  std::printf("\n");
  const KernelInfo& active = KernelOfRun().Required();
  // Each size doubles the one before, from 64 KiB to 4 MiB; the last row is therefore labelled
  // 4096 KiB.
  for (std::size_t block : {std::size_t{64} << 10, std::size_t{128} << 10, std::size_t{256} << 10,
                            std::size_t{512} << 10, kMiB, 2 * kMiB, 4 * kMiB}) {
    std::printf("%6zu KiB", block >> 10);
    for (const DataSet& s : setup.big_sets()) {
      Samples strip, rewrite;
      for (int run = 0; run < runs; ++run) {
        // Strip and rewrite take turns within a run, so a slow drift of the machine touches both
        // about equally instead of favouring one.
        strip.Add(TimeStrip(setup, s, block, active));
        rewrite.Add(TimeRewrite(setup, s, block));
      }
      // Samples are in seconds, hence the factor 1e3 for milliseconds. The ratio is that of the
      // two medians, not the median of per-run ratios: 30 ms against 20 ms prints 1.50, a strip
      // half as slow again as the rewrite.
      std::printf(" %13.1f %13.1f %7.2f", strip.Median() * 1e3, rewrite.Median() * 1e3,
                  strip.Median() / rewrite.Median());
      std::fflush(stdout);
    }
    std::printf("\n");
  }
}

// The block size stays fixed here, so that differences between the rows come from the kernel
// alone. Only kernels from SupportedKernels are timed.
void SweepKernels(const BenchSetup& setup) {
  const std::size_t block = kDefaultBlockSize;
  std::printf("\nper kernel at the default block (%zu KiB), ms:\n", block >> 10);
  for (const KernelInfo& k : SupportedKernels()) {
    std::printf("  %-12s", std::string(k.name).c_str());
    for (const DataSet& s : setup.big_sets()) {
      Samples t;
      for (int run = 0; run < setup.options().runs; ++run) t.Add(TimeStrip(setup, s, block, k));
      std::printf("  %s %7.1f", s.name.c_str(), t.Median() * 1e3);
      // Flushed after each cell, since the next one may take a while and a line without its
      // newline could otherwise stay in the buffer.
      std::fflush(stdout);
    }
    std::printf("\n");
  }
}

}  // namespace

void MeasureSweep(const BenchSetup& setup) {
  std::printf("== sweep, in-process (no process start): median of %d runs, ms for %zu MiB\n", setup.options().runs,
              setup.options().size / kMiB);
  SweepBlockSizes(setup);
  SweepKernels(setup);
  ::unlink(setup.WorkFile().c_str());
  std::printf("\n");
}

}  // namespace quelbix::bench
