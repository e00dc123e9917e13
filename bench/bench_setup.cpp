// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/bench_setup.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_error.h"
#include "bench/bench_system.h"
#include "settings/char_table.h"
#include "strip/kernels/block_kernels.h"
#include "strip/kernels/kernel_table.h"
#include "strip/strip_file.h"
#include "tests/support/text_like.h"

namespace quelbix::bench {

namespace {

void PrintUsage() {
  std::printf(
      "usage: quelbix_bench --quelbix PATH --rewrite PATH --nothing PATH [options]\n"
      "  --read-floor PATH  the plain read loop that quelbix --check is held to\n"
      "  --hyperfine PATH   the timer (default /usr/bin/hyperfine)\n"
      "  --dir DIR          where the files go (default $TMPDIR or /tmp)\n"
      "  --rounds N         hyperfine runs per comparison, the order rotated (default 3)\n"
      "  --runs N           timed runs per command and round (default 7)\n"
      "  --startup-runs N   the same for the 100-byte file (default 150)\n"
      "  --size-mib N       size of the big files (default 256)\n"
      "  --no-4g            skip the 4 GiB peak-memory run\n"
      "  --no-million-holes skip the sparse file with 1,000,000 holes (8 GiB, 4 GiB of data)\n"
      "  --no-sync          do not write each fresh copy out (sync -d) before its run\n"
      "  --sweep            also time the strip in-process per block size and kernel\n"
      "  --only TEXT        only the comparisons whose title holds TEXT, no memory or holes runs;\n"
      "                     --only sparse runs the sparse-file rows alone\n");
}

int Count(const std::string& text) { return std::max(1, std::atoi(text.c_str())); }

// 100 bytes of text with three bytes the default set drops.
Bytes SmallFile() {
  Bytes small = testing::TextLike(100, 9);
  small[17] = 0xc3;
  small[18] = 0xa9;
  small[60] = 0x07;
  return small;
}

DataSet MakeSet(std::string name, std::string master, const Bytes& content) {
  testing::WriteFile(master, content);
  return {std::move(name), std::move(master), StripScalar(content), content.size()};
}

}  // namespace

BenchOptions ParseOptions(int argc, char** argv) {
  BenchOptions o;
  const char* tmp = std::getenv("TMPDIR");
  o.dir = tmp && *tmp ? tmp : "/tmp";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail("missing value after " + a);
      return argv[++i];
    };
    if (a == "--quelbix")
      o.quelbix = value();
    else if (a == "--rewrite")
      o.rewrite = value();
    else if (a == "--nothing")
      o.nothing = value();
    else if (a == "--read-floor")
      o.read_floor = value();
    else if (a == "--hyperfine")
      o.hyperfine = value();
    else if (a == "--tr")
      o.tr = value();
    else if (a == "--time")
      o.time = value();
    else if (a == "--dir")
      o.dir = value();
    else if (a == "--rounds")
      o.rounds = Count(value());
    else if (a == "--runs")
      o.runs = Count(value());
    else if (a == "--startup-runs")
      o.startup_runs = Count(value());
    else if (a == "--size-mib")
      o.size = static_cast<std::size_t>(Count(value())) * kMiB;
    else if (a == "--no-4g")
      o.big = false;
    else if (a == "--no-million-holes")
      o.million_holes = false;
    else if (a == "--no-sync")
      o.sync = false;
    else if (a == "--sweep")
      o.sweep = true;
    else if (a == "--only")
      o.only = value();
    else if (a == "--help") {
      PrintUsage();
      std::exit(0);
    } else
      Fail("unknown argument " + a + " (see --help)");
  }
  if (o.quelbix.empty() || o.rewrite.empty() || o.nothing.empty()) {
    PrintUsage();
    std::exit(2);
  }
  return o;
}

Bytes StripScalar(const Bytes& content) {
  Bytes out(content.size());
  out.resize(StripBlockScalar(content.data(), content.size(), out.data(), DefaultSet()));
  return out;
}

BenchSetup::BenchSetup(const BenchOptions& options)
    : options_(options),
      scratch_(options.dir),
      config_folder_(scratch_.path()),
      runtime_folder_(scratch_.path()),
      // The two big masters and the work file.
      memory_(scratch_.path(), 3 * options.size + 64 * kMiB) {}

void BenchSetup::MakeDataSets() {
  big_sets_.push_back(MakeSet("text-like", scratch_ / "text.master", testing::TextLike(options_.size, 1)));
  CheckStop();
  big_sets_.push_back(MakeSet("random", scratch_ / "random.master", testing::RandomBytes(options_.size, 2)));
  small_set_ = MakeSet("small", scratch_ / "small.master", SmallFile());
  for (DataSet& s : big_sets_) {
    // Written anew rather than copied: copy_file_range does not cross file systems.
    s.memory_master = memory_.path() + "/" + s.name + ".master";
    testing::WriteFile(s.memory_master, testing::ReadFile(s.master));
  }
  // The masters reach the disk now, not during a timed run.
  if (RunToEnd(options_.shell, Options({"-c", "sync"})) != 0) Fail("sync failed");
  for (const DataSet& s : big_sets_)
    std::printf("  %-9s %zu MiB: the default set keeps %.1f%%\n", s.name.c_str(), options_.size / kMiB,
                100.0 * static_cast<double>(s.expected.size()) / static_cast<double>(s.size));
  std::printf("\n");
}

void BenchSetup::PrintHeader() const {
  std::printf("quelbix benchmark\n");
  std::printf("  cpu: %s, %ld cpus; kernel %s\n", CpuModel().c_str(), ::sysconf(_SC_NPROCESSORS_ONLN),
              KernelRelease().c_str());
  std::printf(
      "  files in %s (%s); timed by %s -N, %d rounds of %d runs per command, the order rotated;\n"
      "  every copy %s\n",
      scratch_.path().c_str(), FileSystemType(scratch_.path()).c_str(), options_.hyperfine.c_str(), options_.rounds,
      options_.runs,
      options_.sync ? "fresh, page-cached and written out (sync -d) before its run"
                    : "fresh and page-cached (not synced)");
  std::printf("  page-cached comparisons in %s: %s\n", memory_.path().c_str(), memory_.description().c_str());
  std::printf("  quelbix: %s (kernel %s, block %zu KiB)\n", options_.quelbix.c_str(),
              std::string(KernelOfRun().Required().name).c_str(), kDefaultBlockSize >> 10);
  std::printf("  QUELBIX_SETTINGS_DIR=%s (empty: default set), XDG_RUNTIME_DIR=%s\n\n", config_folder_.path().c_str(),
              runtime_folder_.path().c_str());
  std::fflush(stdout);
}

testing::ChildOptions BenchSetup::Options(std::vector<std::string> args, const std::string& output_path) const {
  testing::ChildOptions child;
  child.args = std::move(args);
  child.env = {"QUELBIX_SETTINGS_DIR=" + config_folder_.path(), "XDG_RUNTIME_DIR=" + runtime_folder_.path(),
               "LC_ALL=C"};
  child.output_path = output_path.empty() ? LogFile() : output_path;
  return child;
}

int RunToEnd(const std::string& program, const testing::ChildOptions& options) {
  testing::Child child(program, options);
  while (!child.Ended()) {
    CheckStop();  // the child is killed as it goes
    const struct timespec pause { 0, 20'000'000 };
    ::nanosleep(&pause, nullptr);
  }
  CheckStop();
  return child.Wait();
}

}  // namespace quelbix::bench
