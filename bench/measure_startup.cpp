// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/measure_startup.h"

#include <fcntl.h>

#include <cstdio>

#include "bench/bench_data.h"
#include "bench/bench_error.h"
#include "bench/bench_limits.h"

namespace quelbix::bench {

namespace {

// 100 bytes of text with three bytes the default set drops.
Bytes SmallFile() {
  Bytes small = Text(100, 9);
  // The bytes 0xc3 0xa9 are one two-byte UTF-8 character and 0x07 is a control character, so one
  // small file holds both kinds.
  small[17] = 0xc3;
  small[18] = 0xa9;
  small[60] = 0x07;
  return small;
}

void Print(const BenchSetup& setup, const StartupResult& r) {
  std::printf("== start-up: 100-byte file, wall time spawn to exit, median of %d runs\n",
              setup.options().startup_runs);
  std::printf("%-44s %s\n", "quelbix FILE (100 bytes, 3 of them dropped)", Micros(r.strip).c_str());
  std::printf("%-44s %s\n", "do-nothing C program", Micros(r.nothing).c_str());
  std::printf("%-44s %s\n", "quelbix --version (no lock, no settings)", Micros(r.version).c_str());
  std::printf("%-44s %.2f   target %s; result correct: %s\n\n", "strip / do-nothing",
              r.StripOverNothing(), LimitOf(Measure::kStartupOverNothing).Text().c_str(),
              r.ok ? "yes" : "NO");
  std::fflush(stdout);
}

}  // namespace

StartupResult MeasureStartup(const BenchSetup& setup) {
  const Bytes small = SmallFile();
  // Worked out in this process by StripScalar, so the quelbix program being timed is not its own
  // judge.
  const Bytes expected = StripScalar(small);
  const std::string path = setup.scratch() / "small.dat";
  WriteNewFile(path, small);
  const Command strip = setup.Quelbix(path);
  const Command nothing{{setup.options().nothing}, "", ""};
  const Command version{{setup.options().quelbix, "--version"}, "/dev/null", "/dev/null"};
  const Runner& runner = setup.runner();
  // Held open across all the runs: restore writes through this descriptor, which reaches the file
  // at path only while the strip keeps working on the same inode.
  const platform::PosixFile file = OpenFile(path, O_RDWR);
  // Put back before every run, so that each run strips for real.
  const auto restore = [&] {
    WriteAt(file, small, 0);
    // The write brings a shortened file back to 100 bytes, and the truncate cuts off whatever
    // might stand beyond them.
    if (const int error = file.Truncate(small.size())) FailErrno("ftruncate", error);
  };
  // Twenty rounds whose times are thrown away, so that the first counted run does not pay for cold
  // caches.
  for (int warm = 0; warm < 20; ++warm) {
    restore();
    runner.Time(strip);
    runner.Time(nothing);
  }
  StartupResult r;
  for (int run = 0; run < setup.options().startup_runs; ++run) {
    restore();
    // Alternate which goes first.
    if (run % 2) {
      r.strip.Add(runner.Time(strip));
      r.nothing.Add(runner.Time(nothing));
    } else {
      r.nothing.Add(runner.Time(nothing));
      r.strip.Add(runner.Time(strip));
    }
    // Runs 0, 4, 8 and so on: 10 runs give 3 samples. It comes after the pair, so it never falls
    // between the two commands being compared.
    if (run % 4 == 0) r.version.Add(runner.Time(version));
  }
  // Judges what the last strip left, since each restore overwrote the result before it.
  r.ok = FileEquals(path, expected);
  Print(setup, r);
  return r;
}

}  // namespace quelbix::bench
