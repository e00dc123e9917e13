// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/measure_holes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench/bench_error.h"
#include "bench/bench_files.h"
#include "bench/bench_stats.h"
#include "bench/bench_system.h"
#include "strip/pass/strip_pass.h"
#include "tests/support/text_like.h"

namespace quelbix::bench {

namespace {

// The shape: N holes of one block, each after one block of text-like data,
// and a last block of data. A hole is at least a block of the file system
// (4 KiB on ext4 and tmpfs), and every hole needs data between it and the
// next, so this is the smallest file that has N holes: 1,000,000 of them
// take 4 GiB of data in 8 GiB.
constexpr std::uint64_t kBlock = 4096;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
const char* const kNulAllowed = "0,9-10,13,32-126";

// One run under GNU time: its peak resident memory, and the wall time, taken
// here, since time gives only hundredths of a second.
struct Run {
  long kib = 0;
  double seconds = 0;
};

// The wall time of program with args, which must succeed.
double SecondsToRun(const BenchSetup& setup, const std::string& program, const std::vector<std::string>& args,
                    const std::string& failure) {
  // Waited for here, not polled as RunToEnd does, so the time is exact.
  const auto start = std::chrono::steady_clock::now();
  testing::Child child(program, setup.Options(args));
  if (child.Wait() != 0) Fail(failure);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Run TimedStrip(const BenchSetup& setup, const std::string& path, bool nul_allowed) {
  const std::string report = setup.scratch() / "holes-time.txt";
  std::vector<std::string> args = {"-f", "%M", "-o", report, setup.options().quelbix};
  if (nul_allowed) args.insert(args.end(), {"--keep", kNulAllowed});
  args.push_back(path);
  Run run;
  run.seconds = SecondsToRun(setup, setup.options().time, args, "quelbix failed on " + path);
  const std::string text = testing::AsText(testing::ReadFile(report));
  ::unlink(report.c_str());
  if (std::sscanf(text.c_str(), "%ld", &run.kib) != 1) Fail("unexpected output of time: " + text);
  return run;
}

std::uint64_t AllocatedBytes(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) FailErrno("stat " + path);
  return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

// The data of block i, from a text-like master of 256 blocks.
const std::uint8_t* DataBlock(const Bytes& master, long i) {
  return master.data() + (static_cast<std::uint64_t>(i) % (master.size() / kBlock)) * kBlock;
}

// The file with holes, or with sparse unset the dense file of its data.
void WriteFile(const BenchSetup& setup, const Bytes& master, long holes, bool sparse, const std::string& path) {
  ::unlink(path.c_str());
  const platform::PosixFile file = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
  const std::uint64_t step = sparse ? 2 * kBlock : kBlock;
  // Dense data goes out in larger writes, as a program writing it would.
  Bytes run;
  for (long i = 0; i <= holes; ++i) {
    if (sparse) {
      const platform::IoResult put = file.WriteAt(DataBlock(master, i), kBlock, static_cast<std::uint64_t>(i) * step);
      if (!put.ok() || put.bytes != kBlock) FailErrno("write " + path, put.error);
    } else {
      run.insert(run.end(), DataBlock(master, i), DataBlock(master, i) + kBlock);
      if (run.size() >= (1 << 20) || i == holes) {
        WriteAt(file, run, static_cast<std::uint64_t>(i + 1) * kBlock - run.size());
        run.clear();
      }
    }
    if (i % 65536 == 0) CheckStop();
  }
  if (setup.options().sync && ::fdatasync(file.Fd()) != 0) FailErrno("fdatasync " + path);
}

// The sparse file's result is the dense file's with the holes' zeros: the
// same bytes once zeros are left out of both, and, where NUL is allowed,
// longer by the holes.
bool SameBesideZeros(const std::string& sparse, const std::string& dense, std::uint64_t extra_zeros) {
  if (FileSize(sparse) != FileSize(dense) + extra_zeros) return false;
  const platform::PosixFile a = OpenFile(sparse, O_RDONLY);
  const platform::PosixFile b = OpenFile(dense, O_RDONLY);
  Bytes in(1 << 20), a_bytes, b_bytes;
  std::uint64_t a_at = 0, b_at = 0;
  const auto refill = [&](const platform::PosixFile& file, std::uint64_t& at, Bytes& out) {
    const platform::IoResult got = file.ReadAt(in.data(), in.size(), at);
    if (!got.ok()) FailErrno("read", got.error);
    at += got.bytes;
    std::copy_if(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(got.bytes), std::back_inserter(out),
                 [](std::uint8_t byte) { return byte != 0; });
    return got.bytes > 0;
  };
  bool a_more = true, b_more = true;
  while (a_more || b_more) {
    if (a_more && a_bytes.size() < (1 << 20)) a_more = refill(a, a_at, a_bytes);
    if (b_more && b_bytes.size() < (1 << 20)) b_more = refill(b, b_at, b_bytes);
    const std::size_t n = std::min(a_bytes.size(), b_bytes.size());
    if (!std::equal(a_bytes.begin(), a_bytes.begin() + static_cast<std::ptrdiff_t>(n), b_bytes.begin())) return false;
    a_bytes.erase(a_bytes.begin(), a_bytes.begin() + static_cast<std::ptrdiff_t>(n));
    b_bytes.erase(b_bytes.begin(), b_bytes.begin() + static_cast<std::ptrdiff_t>(n));
    if (n == 0 && (!a_more || !b_more)) break;
  }
  return a_bytes.empty() && b_bytes.empty();
}

// The time of the cut alone: a fresh sparse file cut to the result's
// length. The dense file's tail is one extent; the sparse file's is
// one per data block, and some file systems free each one at a cost (ext4
// mounted with discard sends the disk a discard for each).
double TimedCut(const BenchSetup& setup, const Bytes& master, long holes, std::uint64_t length,
                const std::string& path) {
  WriteFile(setup, master, holes, true, path);
  const auto start = std::chrono::steady_clock::now();
  if (::truncate(path.c_str(), static_cast<off_t>(length)) != 0) FailErrno("truncate " + path);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::unlink(path.c_str());
  return seconds;
}

// The floor of a fresh copy of the file: its durable rewrite keeping
// kept_length bytes, in the strip's blocks.
double TimedFloor(const BenchSetup& setup, const Bytes& master, long holes, bool sparse, std::uint64_t kept_length,
                  const std::string& path) {
  WriteFile(setup, master, holes, sparse, path);
  const std::vector<std::string> args = {"--keep", std::to_string(kept_length), path, std::to_string(kDefaultBlockSize),
                                         "--durable"};
  const double seconds = SecondsToRun(setup, setup.options().rewrite, args, "rewrite_in_place failed on " + path);
  ::unlink(path.c_str());
  return seconds;
}

HolesRow MeasureRow(const BenchSetup& setup, const Bytes& master, long holes, bool nul_allowed, bool& ok) {
  HolesRow row{.holes = holes, .nul_allowed = nul_allowed};
  const std::string sparse = setup.scratch() / "holes.sparse";
  const std::string dense = setup.scratch() / "holes.dense";
  // Small files run a few times, the sparse and the dense file in turn; the
  // median counts.
  const int runs = holes >= 1000000 ? 1 : 5;
  Samples sparse_times, dense_times, sparse_floors, dense_floors;
  std::uint64_t before = 0, after = 0;
  for (int run = 0; run < runs; ++run) {
    WriteFile(setup, master, holes, true, sparse);
    before = AllocatedBytes(sparse);
    const Run timed = TimedStrip(setup, sparse, nul_allowed);
    after = AllocatedBytes(sparse);
    row.peak_kib = std::max(row.peak_kib, timed.kib);
    sparse_times.Add(timed.seconds);
    WriteFile(setup, master, holes, false, dense);
    dense_times.Add(TimedStrip(setup, dense, nul_allowed).seconds);
    if (run == 0)
      ok = SameBesideZeros(sparse, dense, nul_allowed ? static_cast<std::uint64_t>(holes) * kBlock : 0) && ok;
    const std::uint64_t length = FileSize(sparse);
    const std::uint64_t dense_length = FileSize(dense);
    ::unlink(sparse.c_str());
    ::unlink(dense.c_str());
    sparse_floors.Add(TimedFloor(setup, master, holes, true, length, sparse));
    dense_floors.Add(TimedFloor(setup, master, holes, false, dense_length, dense));
    if (run == 0) row.cut_seconds = TimedCut(setup, master, holes, length, sparse);
  }
  row.sparse_seconds = sparse_times.Median();
  row.dense_seconds = dense_times.Median();
  row.sparse_floor_seconds = sparse_floors.Median();
  row.dense_floor_seconds = dense_floors.Median();
  std::printf(
      "%9ld holes, NUL %-7s  peak %6ld KiB  sparse %8.4f s  dense %8.4f s  ratio %5.2f  "
      "allocated %8.1f -> %8.1f MiB  the cut alone %8.4f s\n"
      "%9s floors: sparse %8.4f s  dense %8.4f s  ratio %5.2f;  strip / floor: sparse %5.2f  dense %5.2f\n",
      holes, nul_allowed ? "allowed" : "dropped", row.peak_kib, row.sparse_seconds, row.dense_seconds,
      row.sparse_seconds / row.dense_seconds, static_cast<double>(before) / kMiB, static_cast<double>(after) / kMiB,
      row.cut_seconds, "", row.sparse_floor_seconds, row.dense_floor_seconds,
      row.sparse_floor_seconds / row.dense_floor_seconds, row.sparse_seconds / row.sparse_floor_seconds,
      row.dense_seconds / row.dense_floor_seconds);
  std::fflush(stdout);
  return row;
}

}  // namespace

HolesResult MeasureHoles(const BenchSetup& setup) {
  HolesResult result;
  std::printf(
      "== %s: N holes of 4 KiB, each after 4 KiB of text-like data, against the dense file of\n"
      "   the data alone; /usr/bin/time, the median of 5 runs (1 for 1,000,000 holes); the cut alone:\n"
      "   truncate of a fresh sparse copy to the result's length, once; the floors: a fresh copy of each\n"
      "   rewritten in place unfiltered, writing as many bytes as its strip keeps, with its syncs and cut\n",
      kSparseTitle);
  const Bytes master = testing::TextLike(256 * kBlock, 5);
  for (const long holes : {10L, 10000L, 1000000L}) {
    // One file at a time, and its dense twin, plus room to spare.
    const std::uint64_t needed = 2 * (static_cast<std::uint64_t>(holes) + 1) * kBlock + kGiB;
    if (holes >= 1000000 && !setup.options().million_holes) {
      std::printf("%9ld holes skipped (--no-million-holes)\n", holes);
      continue;
    }
    if (const std::uint64_t free_bytes = FreeBytes(setup.scratch().path()); free_bytes < needed) {
      std::printf("%9ld holes skipped: %.1f GiB free in %s, need %.1f GiB\n", holes,
                  static_cast<double>(free_bytes) / kGiB, setup.scratch().path().c_str(),
                  static_cast<double>(needed) / kGiB);
      continue;
    }
    for (const bool nul_allowed : {false, true})
      result.rows.push_back(MeasureRow(setup, master, holes, nul_allowed, result.ok));
  }
  std::printf("\n");
  return result;
}

}  // namespace quelbix::bench
