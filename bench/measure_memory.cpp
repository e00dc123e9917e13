// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/measure_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench/bench_error.h"
#include "bench/bench_files.h"
#include "bench/bench_limits.h"
#include "bench/bench_system.h"
#include "tests/support/text_like.h"

namespace quelbix::bench {

namespace {

// A run's peak resident memory and wall time, as GNU time reports them.
struct Peak {
  long kib = 0;
  double seconds = 0;
};

// command under `time -f '%M %e'`.
Peak PeakOf(const BenchSetup& setup, const std::vector<std::string>& command) {
  // time writes to its own file through -o, so its numbers do not mix with what the command
  // prints.
  const std::string report = setup.scratch() / "memory.txt";
  std::vector<std::string> args = {"-f", "%M %e", "-o", report};
  args.insert(args.end(), command.begin(), command.end());
  // RunToEnd polls for the end, but seconds comes from time's own %e, so the polling does not
  // lengthen it. command must not be empty, as its first entry names the program.
  if (RunToEnd(setup.options().time, setup.Options(args)) != 0) Fail("failed under time: " + command[0]);
  Peak peak;
  const std::string text = testing::AsText(testing::ReadFile(report));
  ::unlink(report.c_str());
  // Both numbers must be read; anything less would leave a zero that passes for a measurement.
  if (std::sscanf(text.c_str(), "%ld %lf", &peak.kib, &peak.seconds) != 2) Fail("unexpected output of time: " + text);
  return peak;
}

constexpr double kGiB = double(std::uint64_t{1} << 30);

// copies x master, then tail: past 4 GiB, of real data.
struct BigFile {
  std::uint64_t copies = 0;
  std::uint64_t master_size = 0;
  Bytes tail;
  std::uint64_t Size() const { return copies * master_size + tail.size(); }
};

BigFile PlanBigFile(const DataSet& text) {
  BigFile big;
  big.master_size = FileSize(text.master);
  // A 256 MiB master gives 16 copies, and with the 4097 bytes of tail a size of 4,294,971,393
  // bytes, just past what 32 bits can count.
  big.copies = (std::uint64_t{4} << 30) / big.master_size;
  big.tail = testing::TextLike(4097, 3);
  return big;
}

void WriteBigFile(const BenchSetup& setup, const DataSet& text, const BigFile& big, const std::string& path) {
  const platform::PosixFile source = OpenFile(text.master, O_RDONLY);
  const platform::PosixFile target = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
  for (std::uint64_t c = 0; c < big.copies; ++c) {
    AppendCopy(source, target, big.master_size);
    CheckStop();
  }
  // Written at an explicit offset, right after the last copy, which makes the file's length equal
  // big.Size().
  WriteAt(target, big.tail, big.copies * big.master_size);
  if (setup.options().sync && ::fdatasync(target.Fd()) != 0) FailErrno("fdatasync " + path);
}

// The expected bytes of the stripped big file: copies of the stripped
// master, then the stripped tail.
bool StrippedRight(const std::string& path, const DataSet& text, const BigFile& big) {
  // This holds because the strip judges each byte by itself: stripping the joined pieces equals
  // joining the stripped pieces. So the expected result of 4 GiB is never built in memory.
  const Bytes& unit = text.expected;
  const Bytes tail_kept = StripScalar(big.tail);
  const std::uint64_t body = big.copies * unit.size();
  const std::uint64_t expected_size = body + tail_kept.size();
  // The callback fills out with up to n expected bytes from offset at and returns how many it
  // wrote, fewer once the expected end is reached.
  return FileEquals(
      path,
      [&](std::uint64_t at, std::uint8_t* out, std::size_t n) {
        std::size_t done = 0;
        while (done < n && at + done < expected_size) {
          const std::uint64_t p = at + done;
          const std::uint8_t* from;
          std::size_t available;
          // With a unit of 10 bytes, 2 copies and 3 tail bytes, a request for 8 bytes at 17 takes
          // 3 from unit offset 7, then 3 from the tail, and returns 6. An empty unit makes body 0,
          // so the modulo is never reached with a zero size.
          if (p < body) {
            from = unit.data() + p % unit.size();
            available = unit.size() - static_cast<std::size_t>(p % unit.size());
          } else {
            from = tail_kept.data() + (p - body);
            available = tail_kept.size() - static_cast<std::size_t>(p - body);
          }
          const std::size_t m = std::min(available, n - done);
          std::memcpy(out + done, from, m);
          done += m;
        }
        return done;
      },
      expected_size);
}

void MeasureBeyond4GiB(const BenchSetup& setup, MemoryResult& result) {
  const DataSet& text = setup.big_sets()[0];
  const BigFile big = PlanBigFile(text);
  // The strip works in place, so the space asked for is that of one file plus 1 GiB to spare.
  const std::uint64_t needed = big.Size() + (std::uint64_t{1} << 30);
  const std::uint64_t free_bytes = FreeBytes(setup.scratch().path());
  if (free_bytes < needed) {
    std::printf("%-44s skipped: %.1f GiB free in %s, need %.1f GiB\n", "quelbix, 4 GiB",
                static_cast<double>(free_bytes) / kGiB, setup.scratch().path().c_str(),
                static_cast<double>(needed) / kGiB);
    // Leaves result as it was: a skipped run neither clears ok nor sets measured_4g.
    return;
  }
  const std::string path = setup.scratch() / "big.dat";
  WriteBigFile(setup, text, big, path);
  const Peak peak = PeakOf(setup, {setup.options().quelbix, path});
  const bool ok = StrippedRight(path, text, big);
  ::unlink(path.c_str());
  result.ok = result.ok && ok;
  result.peak_4g_kib = peak.kib;
  result.measured_4g = true;
  char label[96];
  std::snprintf(label, sizeof label, "quelbix, %.2f GiB text-like (4 GiB + 4097 B)",
                static_cast<double>(big.Size()) / kGiB);
  std::printf("%-44s %6ld KiB = %.2f MiB  (%.3f s, %.2f GB/s, result correct: %s)\n", label, peak.kib,
              peak.kib / 1024.0, peak.seconds, static_cast<double>(big.Size()) / peak.seconds / 1e9, ok ? "yes" : "NO");
}

}  // namespace

MemoryResult MeasureMemory(const BenchSetup& setup) {
  const BenchOptions& o = setup.options();
  std::printf("== peak memory, /usr/bin/time -f %%M (maximum resident set)\n");
  // The peak of a program that does nothing is the base to read the other figures against; it is
  // printed, not stored in result.
  const long nothing = PeakOf(setup, {o.nothing}).kib;
  std::printf("%-44s %6ld KiB\n", "do-nothing C program", nothing);

  MemoryResult result;
  const DataSet& text = setup.big_sets()[0];
  FreshCopy(text.master, setup.WorkFile(), o.sync);
  const Peak peak = PeakOf(setup, {o.quelbix, setup.WorkFile()});
  result.peak_big_kib = peak.kib;
  // Set outright, as the first check. MeasureBeyond4GiB joins its own outcome to this value with
  // &&, so it must run later, and a right big file cannot hide a wrong small one.
  result.ok = FileEquals(setup.WorkFile(), text.expected);
  ::unlink(setup.WorkFile().c_str());
  std::printf("%-44s %6ld KiB = %.2f MiB  (%.3f s, result correct: %s)\n",
              ("quelbix, " + std::to_string(o.size / kMiB) + " MiB text-like").c_str(), peak.kib, peak.kib / 1024.0,
              peak.seconds, result.ok ? "yes" : "NO");
  if (o.big)
    MeasureBeyond4GiB(setup, result);
  else
    std::printf("%-44s skipped (--no-4g)\n", "quelbix, 4 GiB");
  std::printf("%-44s target %s MiB for both\n\n", "", LimitOf(Measure::kPeakMemoryMiB).Text().c_str());
  std::fflush(stdout);
  return result;
}

}  // namespace quelbix::bench
