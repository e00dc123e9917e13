// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The strip benchmark, run by hand (scripts/bench). In one run, on the
// same freshly copied, page-cached 256 MiB file (text-like, then random):
//   quelbix FILE  |  rewrite_in_place FILE (unfiltered, 1 MiB blocks)  |
//   tr -cd '\11\12\15\40-\176' < FILE > OUT
// then quelbix --check FILE against the same pread loop without the count
// (read_floor), then a 100-byte strip against a do-nothing C program, and the peak memory
// (/usr/bin/time -f %M) of a 256 MiB and a 4 GiB strip. Prints medians and
// the ratios against their limits (bench_limits.cpp), and checks that
// quelbix, tr -cd and the scalar kernel give the same bytes.
#include <cstdio>
#include <vector>

#include "bench/bench_error.h"
#include "bench/bench_limits.h"
#include "bench/bench_setup.h"
#include "bench/measure_big_files.h"
#include "bench/measure_check.h"
#include "bench/measure_memory.h"
#include "bench/measure_startup.h"
#include "bench/measure_sweep.h"
#include "bench/scratch_folder.h"
#include "platform/stop_signals.h"

namespace quelbix::bench {
namespace {

struct Results {
  std::vector<BigFileResult> big_files;
  std::vector<CheckResult> checks;  // empty without a read floor
  StartupResult startup;
  MemoryResult memory;
};

// Each limit's verdict; only wrong bytes make the run fail.
int PrintSummary(const BenchSetup& setup, const Results& results) {
  std::printf("== targets\n");
  const Limit& strip_limit = LimitOf(Measure::kStripOverDurable);
  for (std::size_t i = 0; i < setup.sets().size(); ++i) {
    const char* name = setup.sets()[i].name.c_str();
    const double a = StripOverDurable(results.big_files[i]);
    const double b = TrSyncedOverStrip(results.big_files[i]);
    std::printf("  strip / durable floor, %-9s = %5.2f  %-7s  %s\n", name, a, strip_limit.Text().c_str(),
                Verdict(strip_limit, a));
    std::printf("  tr -cd + sync / strip, %-9s = %5.2f\n", name, b);
  }
  const Limit& check_limit = LimitOf(Measure::kCheckOverReadFloor);
  for (std::size_t i = 0; i < results.checks.size(); ++i) {
    const double c = results.checks[i].CheckOverFloor();
    std::printf("  --check / read floor, %-9s = %5.2f  %-7s  %s\n", setup.sets()[i].name.c_str(), c,
                check_limit.Text().c_str(), Verdict(check_limit, c));
  }
  const Limit& startup_limit = LimitOf(Measure::kStartupOverNothing);
  const double st = results.startup.StripOverNothing();
  std::printf("  100-byte strip / do-nothing C = %5.2f  %-7s  %s\n", st, startup_limit.Text().c_str(),
              Verdict(startup_limit, st));
  const Limit& memory_limit = LimitOf(Measure::kPeakMemoryMiB);
  const double big_mib = results.memory.peak_big_kib / 1024.0;
  std::printf("  peak memory, %zu MiB = %.2f MiB  %s MiB  %s\n", setup.options().size / kMiB, big_mib,
              memory_limit.Text().c_str(), Verdict(memory_limit, big_mib));
  if (results.memory.measured_4g) {
    const double mib = results.memory.peak_4g_kib / 1024.0;
    std::printf("  peak memory, 4 GiB   = %.2f MiB  %s MiB  %s\n", mib, memory_limit.Text().c_str(),
                Verdict(memory_limit, mib));
  } else {
    std::printf("  peak memory, 4 GiB   not measured\n");
  }
  bool identical = results.startup.ok && results.memory.ok;
  for (const BigFileResult& r : results.big_files)
    identical = identical && r.quelbix_ok && r.tr_ok && r.identical;
  for (const CheckResult& r : results.checks) identical = identical && r.ok;
  std::printf("  byte-identical results (quelbix = tr -cd = scalar kernel): %s\n", identical ? "yes" : "NO");
  return identical ? 0 : 1;
}

int RunBench(const BenchOptions& options) {
  const ScratchFolder scratch(options.dir);
  BenchSetup setup(options, scratch);
  setup.PrintHeader();
  setup.MakeDataSets();
  CheckStop();
  Results results;
  results.big_files = MeasureBigFiles(setup);
  if (!options.read_floor.empty()) results.checks = MeasureCheck(setup);
  if (options.sweep) MeasureSweep(setup);
  results.startup = MeasureStartup(setup);
  results.memory = MeasureMemory(setup);
  return PrintSummary(setup, results);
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
