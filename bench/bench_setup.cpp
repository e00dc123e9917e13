// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/bench_setup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_data.h"
#include "bench/bench_error.h"
#include "bench/bench_system.h"
#include "settings/char_table.h"
#include "filter/kernels/strip_dispatch.h"
#include "filter/strip_file.h"
#include "filter/kernels/strip_kernel.h"

namespace quelbix::bench {

namespace {

constexpr const char* kTrSet = "\\11\\12\\15\\40-\\176";

void PrintUsage() {
  std::printf(
      "usage: quelbix_bench --quelbix PATH --rewrite PATH --nothing PATH [options]\n"
      "  --read-floor PATH  the plain read loop that quelbix --check is held to\n"
      "  --dir DIR          where the files go (default $TMPDIR or /tmp)\n"
      "  --runs N           timed runs per command and data set (default 11)\n"
      "  --startup-runs N   runs of the 100-byte start-up comparison (default 400)\n"
      "  --size-mib N       size of the big file (default 256)\n"
      "  --no-4g            skip the 4 GiB peak-memory run\n"
      "  --no-sync          do not fdatasync each fresh copy before its run\n"
      "  --sweep            also time the strip in-process per block size and kernel\n");
}

// A kernel forced for the driver (QUELBIX_KERNEL) is forced for quelbix too.
std::vector<std::string> ProgramEnvironment(const std::string& config, const std::string& runtime) {
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C", "QUELBIX_SETTINGS_DIR=" + config,
                                  "XDG_RUNTIME_DIR=" + runtime};
  if (const char* kernel = std::getenv("QUELBIX_KERNEL"); kernel && *kernel)
    env.push_back(std::string("QUELBIX_KERNEL=") + kernel);
  return env;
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
    if (a == "--quelbix") o.quelbix = value();
    else if (a == "--rewrite") o.rewrite = value();
    else if (a == "--nothing") o.nothing = value();
    else if (a == "--read-floor") o.read_floor = value();
    else if (a == "--tr") o.tr = value();
    else if (a == "--time") o.time = value();
    else if (a == "--dir") o.dir = value();
    else if (a == "--runs") o.runs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--startup-runs") o.startup_runs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--size-mib") o.size = std::max<std::size_t>(1, std::strtoull(value().c_str(), nullptr, 10)) * kMiB;
    else if (a == "--no-4g") o.big = false;
    else if (a == "--no-sync") o.sync = false;
    else if (a == "--sweep") o.sweep = true;
    else if (a == "--help") { PrintUsage(); std::exit(0); }
    else Fail("unknown argument " + a + " (see --help)");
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

BenchSetup::BenchSetup(const BenchOptions& options, const ScratchFolder& scratch)
    : options_(options),
      scratch_(scratch),
      config_folder_(scratch.MakeFolder("xdg-empty", 0755)),
      runtime_folder_(scratch.MakeFolder("runtime", 0700)),
      runner_(ProgramEnvironment(config_folder_, runtime_folder_)) {}

void BenchSetup::MakeDataSets() {
  Bytes text(options_.size), random(options_.size);
  FillText(text.data(), text.size(), 1);
  FillRandom(random.data(), random.size(), 2);
  sets_.push_back({"text-like", scratch_ / "text.master", StripScalar(text)});
  sets_.push_back({"random", scratch_ / "random.master", StripScalar(random)});
  WriteNewFile(sets_[0].master, text);
  WriteNewFile(sets_[1].master, random);
  for (const DataSet& s : sets_)
    std::printf("  %-9s %zu MiB: the default set keeps %.1f%%\n", s.name.c_str(), options_.size / kMiB,
                100.0 * static_cast<double>(s.expected.size()) / static_cast<double>(options_.size));
  std::printf("\n");
}

void BenchSetup::PrintHeader() const {
  std::printf("quelbix benchmark\n");
  std::printf("  cpu: %s, %ld cpus; kernel %s\n", CpuModel().c_str(), ::sysconf(_SC_NPROCESSORS_ONLN),
              KernelRelease().c_str());
  std::printf("  files in %s (%s); %d timed runs each; every copy %s\n", scratch_.path().c_str(),
              FileSystemType(scratch_.path()).c_str(), options_.runs,
              options_.sync ? "fresh, page-cached and written out (fdatasync) before its run"
                            : "fresh and page-cached (not synced)");
  std::printf("  quelbix: %s (kernel %s, block %zu KiB)\n", options_.quelbix.c_str(),
              std::string(ActiveKernel().name).c_str(), kDefaultBlockSize >> 10);
  std::printf("  QUELBIX_SETTINGS_DIR=%s (empty: default set), XDG_RUNTIME_DIR=%s\n\n",
              config_folder_.c_str(), runtime_folder_.c_str());
  std::fflush(stdout);
}

Command BenchSetup::Quelbix(const std::string& file) const { return {{options_.quelbix, file}, "", ""}; }

Command BenchSetup::Rewrite(const std::string& file, std::size_t block) const {
  return {{options_.rewrite, file, std::to_string(block)}, "", ""};
}

Command BenchSetup::DurableRewrite(const std::string& file, std::uint64_t cut_length) const {
  return {{options_.rewrite, file, std::to_string(kDefaultBlockSize), std::to_string(cut_length)}, "", ""};
}

Command BenchSetup::SyncTrOutput() const { return {{"/bin/sync", "-d", TrOutput()}, "", ""}; }

Command BenchSetup::Tr(const std::string& file) const {
  return {{options_.tr, "-cd", kTrSet}, file, TrOutput()};
}

Command BenchSetup::Check(const std::string& file, const std::string& stdout_path) const {
  return {{options_.quelbix, "--check", file}, "", stdout_path};
}

Command BenchSetup::ReadFloor(const std::string& file) const { return {{options_.read_floor, file}, "", ""}; }

}  // namespace quelbix::bench
