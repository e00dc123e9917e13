// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The strip benchmark, run by hand (scripts/bench). On the same freshly
// copied, page-cached 256 MiB files (text-like, then random), hyperfine
// times the whole-process comparisons of comparisons.cpp: quelbix FILE
// against its durable floor, an unfiltered in-place rewrite and tr -cd;
// quelbix --utf8 against quelbix FILE on UTF-8 text, random bytes and ASCII;
// quelbix --check against the same pread loop without the count (read_floor);
// quelbix - against tr -cd in a pipe; a 100-byte strip against a do-nothing
// C program. Then the peak memory (/usr/bin/time -f %M) of a 256 MiB and a
// 4 GiB strip. Prints medians and the ratios against their limits
// (bench_limits.cpp), and checks that the programs give the scalar kernel's
// bytes.
#include <cstdio>
#include <string_view>
#include <vector>

#include "bench/bench_error.h"
#include "bench/bench_limits.h"
#include "bench/bench_setup.h"
#include "bench/byte_checks.h"
#include "bench/comparison_report.h"
#include "bench/hyperfine_run.h"
#include "bench/measure_holes.h"
#include "bench/measure_memory.h"
#include "bench/measure_sweep.h"
#include "platform/stop_signals.h"

namespace quelbix::bench {
namespace {

Measured TimeAll(const BenchSetup& setup, const Comparison& comparison) {
  Measured measured{&comparison, SetsOf(setup, comparison.data), {}, ""};
  if (comparison.skip_reason) measured.skipped = comparison.skip_reason(setup);
  if (measured.skipped.empty())
    for (const DataSet* set : measured.sets) measured.rounds.push_back(TimeComparison(setup, comparison, *set));
  PrintTable(setup, measured);
  return measured;
}

void PrintMemoryVerdicts(const BenchSetup& setup, const MemoryResult& memory) {
  const Limit& limit = LimitOf(Measure::kPeakMemoryMiB);
  const double big_mib = memory.peak_big_kib / 1024.0;
  std::printf("  peak memory, %zu MiB = %.2f MiB  %s MiB  %s\n", setup.options().size / kMiB, big_mib,
              limit.Text().c_str(), Verdict(limit, big_mib));
  if (memory.measured_4g) {
    const double mib = memory.peak_4g_kib / 1024.0;
    std::printf("  peak memory, 4 GiB   = %.2f MiB  %s MiB  %s\n", mib, limit.Text().c_str(), Verdict(limit, mib));
  } else {
    std::printf("  peak memory, 4 GiB   not measured\n");
  }
}

void PrintHolesVerdicts(const HolesResult& holes) {
  const Limit& memory = LimitOf(Measure::kPeakMemoryMiB);
  const Limit& time = LimitOf(Measure::kHolesOverDense);
  for (const HolesRow& row : holes.rows) {
    const double mib = row.peak_kib / 1024.0;
    const double ratio = row.sparse_seconds / row.dense_seconds;
    // Beside it, for the reader: what the file system charges for the
    // holes when nothing is filtered, and the strip against that.
    const double floors = row.sparse_floor_seconds / row.dense_floor_seconds;
    const double over_floor = row.sparse_seconds / row.sparse_floor_seconds;
    std::printf(
        "  %ld holes, NUL %s: peak %.2f MiB  %s MiB  %s; time / dense %.2f  %s  %s (the floors' %.2f; "
        "strip / floor %.2f)\n",
        row.holes, row.nul_allowed ? "allowed" : "dropped", mib, memory.Text().c_str(), Verdict(memory, mib), ratio,
        time.Text().c_str(), Verdict(time, ratio), floors, over_floor);
  }
}

// Each limit's verdict; only wrong bytes make the run fail.
// Memory and holes are null when they were not measured (--only).
int PrintSummary(const BenchSetup& setup, const std::vector<Measured>& measured, const MemoryResult* memory,
                 const HolesResult* holes, bool bytes_right) {
  std::printf("== targets\n");
  for (const Measured& m : measured) PrintSummaryLines(m);
  if (memory) PrintMemoryVerdicts(setup, *memory);
  if (holes) PrintHolesVerdicts(*holes);
  const bool identical = bytes_right && (!memory || memory->ok) && (!holes || holes->ok);
  std::printf("  byte-identical results (quelbix = tr -cd = scalar kernel): %s\n", identical ? "yes" : "NO");
  return identical ? 0 : 1;
}

int RunBench(const BenchOptions& options) {
  BenchSetup setup(options);
  setup.PrintHeader();
  setup.MakeDataSets();
  const bool bytes_right = CheckBytes(setup);
  const std::vector<Comparison> comparisons = Comparisons();
  std::vector<Measured> measured;
  for (const Comparison& comparison : comparisons)
    if (comparison.title.find(options.only) != std::string::npos) measured.push_back(TimeAll(setup, comparison));
  if (!options.only.empty()) {
    // The sparse-file rows alone are a long run of their own.
    if (std::string_view(kSparseTitle).find(options.only) == std::string_view::npos)
      return PrintSummary(setup, measured, nullptr, nullptr, bytes_right);
    const HolesResult holes = MeasureHoles(setup);
    return PrintSummary(setup, measured, nullptr, &holes, bytes_right);
  }
  if (options.sweep) MeasureSweep(setup);
  const MemoryResult memory = MeasureMemory(setup);
  const HolesResult holes = MeasureHoles(setup);
  return PrintSummary(setup, measured, &memory, &holes, bytes_right);
}

}  // namespace
}  // namespace quelbix::bench

int main(int argc, char** argv) {
  using namespace quelbix::bench;
  // Ctrl-C and the like stop the run between two steps; the scratch folder
  // goes with it.
  const quelbix::platform::StopSignals stop_signals;
  try {
    return RunBench(ParseOptions(argc, argv));
  } catch (const BenchStopped& stopped) {
    std::fprintf(stderr, "bench: %s\n", stopped.what());
    return 128 + stopped.signal_number();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench: %s\n", error.what());
    return 1;
  }
}
