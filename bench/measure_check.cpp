// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/measure_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/bench_error.h"
#include "bench/bench_limits.h"

namespace quelbix::bench {

namespace {

// A dirty file: --check exits 1, like cmp on files that differ.
constexpr int kCheckFound = 1;

// Reads the report with a single ReadAt of at most 4096 bytes; the caller compares just its start,
// so a longer report may be cut.
std::string ReadReport(const std::string& path) {
  const platform::PosixFile file = OpenFile(path, O_RDONLY);
  std::string text(4096, '\0');
  const platform::IoResult read = file.ReadAt(text.data(), text.size(), 0);
  if (!read.ok()) FailErrno("read " + path, read.error);
  // Drops the zero bytes the buffer was filled with past what was read; an empty report gives an
  // empty text.
  text.resize(read.bytes);
  return text;
}

// The line --check prints for the master of set, up to its offset.
std::string ExpectedStart(const BenchSetup& setup, const DataSet& set) {
  // For 1000 bytes of which 990 are kept, this is "'PATH': 10 of 1000 bytes not allowed, the first
  // at offset ". The count is the size less the expected result, so options().size must be the
  // master's size.
  return "'" + set.master + "': " + std::to_string(setup.options().size - set.expected.size()) + " of " +
         std::to_string(setup.options().size) + " bytes not allowed, the first at offset ";
}

void TimeCheck(const BenchSetup& setup, const DataSet& set, CheckResult& r) {
  const std::string report = setup.scratch() / "check.out";
  const Command check = setup.Check(set.master, report);
  const Command floor = setup.ReadFloor(set.master);
  // Both read the master, which stays in the page cache: warm it first.
  setup.runner().Time(floor);
  for (int run = 0; run < setup.options().runs; ++run) {
    for (int k = 0; k < 2; ++k) {
      // Even runs time the check first and odd runs the floor, so neither always gains from going
      // second.
      if ((run + k) % 2 == 0) {
        // The master holds bytes that are not allowed, so 1 is passed as the status to expect.
        r.check.Add(setup.runner().Time(check, kCheckFound));
        // rfind with position 0 tests for a prefix. The offset itself and what follows it are not
        // compared, and one mismatch clears ok for good.
        if (ReadReport(report).rfind(ExpectedStart(setup, set), 0) != 0) r.ok = false;
      } else {
        r.floor.Add(setup.runner().Time(floor));
      }
    }
  }
  ::unlink(report.c_str());
}

// Needs two data sets for its two columns, with results in the order of setup.sets().
void Print(const BenchSetup& setup, const std::vector<CheckResult>& results) {
  const auto& sets = setup.sets();
  std::printf("== --check of the %zu MiB file, page-cached: wall time, median (min-max) of %d runs\n",
              setup.options().size / kMiB, setup.options().runs);
  std::printf("%-44s %-28s %-28s\n", "", sets[0].name.c_str(), sets[1].name.c_str());
  std::printf("%-44s %-28s %-28s\n", "quelbix --check FILE", Seconds(results[0].check).c_str(),
              Seconds(results[1].check).c_str());
  std::printf("%-44s %-28s %-28s\n", "read floor (the same pread loop, no count)",
              Seconds(results[0].floor).c_str(), Seconds(results[1].floor).c_str());
  std::printf("%-44s", "--check / read floor");
  for (const CheckResult& r : results) {
    char cell[64];
    std::snprintf(cell, sizeof cell, "%.2f", r.CheckOverFloor());
    std::printf(" %-28s", cell);
  }
  std::printf(" target %s\n", LimitOf(Measure::kCheckOverReadFloor).Text().c_str());
  for (std::size_t i = 0; i < sets.size(); ++i)
    std::printf("%s: --check counted the bytes the default set drops: %s\n", sets[i].name.c_str(),
                results[i].ok ? "yes" : "NO");
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

std::vector<CheckResult> MeasureCheck(const BenchSetup& setup) {
  std::vector<CheckResult> results(setup.sets().size());
  for (std::size_t i = 0; i < setup.sets().size(); ++i) {
    TimeCheck(setup, setup.sets()[i], results[i]);
    CheckStop();
  }
  Print(setup, results);
  return results;
}

}  // namespace quelbix::bench
