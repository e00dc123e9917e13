// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What every measurement of the benchmark shares: the options, the scratch
// folder, the runner with the programs' environment and the data sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/bench_process.h"
#include "bench/scratch_folder.h"

namespace quelbix::bench {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

struct BenchOptions {
  std::string quelbix, rewrite, nothing;
  std::string read_floor;  // empty: --check is not measured
  std::string tr = "/usr/bin/tr";
  std::string time = "/usr/bin/time";
  std::string dir;
  int runs = 11;
  int startup_runs = 400;
  std::size_t size = 256 * kMiB;
  bool big = true;
  bool sweep = false;
  bool sync = true;
};

// Parses the command line; --help and missing programs end the process.
BenchOptions ParseOptions(int argc, char** argv);

struct DataSet {
  std::string name;
  std::string master;
  Bytes expected;  // the default set's bytes of master, by the scalar kernel
};

// The default set's bytes of content, by the scalar kernel.
Bytes StripScalar(const Bytes& content);

class BenchSetup {
 public:
  BenchSetup(const BenchOptions& options, const ScratchFolder& scratch);

  const BenchOptions& options() const { return options_; }
  const ScratchFolder& scratch() const { return scratch_; }
  const Runner& runner() const { return runner_; }
  const std::vector<DataSet>& sets() const { return sets_; }

  // The text-like and random masters, written out, with their results.
  void MakeDataSets();
  void PrintHeader() const;

  // The file every measurement copies its master to and strips.
  std::string WorkFile() const { return scratch_ / "work.dat"; }
  std::string TrOutput() const { return scratch_ / "tr.out"; }

  Command Quelbix(const std::string& file) const;
  Command Rewrite(const std::string& file, std::size_t block = kMiB) const;
  // The rewrite with the strip's syncs and its cut to cut_length: the floor
  // of a durable strip.
  Command DurableRewrite(const std::string& file, std::uint64_t cut_length) const;
  Command Tr(const std::string& file) const;
  Command SyncTrOutput() const;
  // quelbix --check FILE, its output to stdout_path, and the read floor.
  Command Check(const std::string& file, const std::string& stdout_path) const;
  Command ReadFloor(const std::string& file) const;

 private:
  const BenchOptions& options_;
  const ScratchFolder& scratch_;
  // The programs see an empty settings folder (the default set) and a runtime
  // folder of their own for the instance lock.
  std::string config_folder_;
  std::string runtime_folder_;
  Runner runner_;
  std::vector<DataSet> sets_;
};

}  // namespace quelbix::bench
