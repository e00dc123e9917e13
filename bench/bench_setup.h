// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What every measurement of the benchmark shares: the options, the scratch
// folder, the programs' environment and the data sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/memory_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace quelbix::bench {

using testing::Bytes;

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

struct BenchOptions {
  std::string quelbix, rewrite, nothing;
  std::string read_floor;  // empty: --check is not measured
  std::string hyperfine = "/usr/bin/hyperfine";
  std::string tr = "/usr/bin/tr";
  std::string time = "/usr/bin/time";
  std::string shell = "/bin/sh";
  std::string dir;
  int rounds = 3;          // hyperfine runs per comparison, the commands' order rotated
  int runs = 7;            // timed runs per command and round
  int startup_runs = 150;  // the same for the 100-byte file
  std::size_t size = 256 * kMiB;
  bool big = true;
  bool million_holes = true;  // the sparse file with 1,000,000 holes
  bool sweep = false;
  bool sync = true;
  std::string only{};  // not empty: only the comparisons whose title holds it
};

// Parses the command line; --help and missing programs end the process.
BenchOptions ParseOptions(int argc, char** argv);

struct DataSet {
  std::string name;
  std::string master;
  Bytes expected;  // the default set's bytes of master, by the scalar kernel
  std::uint64_t size = 0;
  std::string memory_master{};  // its copy in the memory folder
  std::string sparse_copy{};    // its data spread over a large sparse file
  Bytes utf8_expected{};        // its bytes by --utf8 with the default set, when timed so
};

// The default set's bytes of content, by the scalar kernel.
Bytes StripScalar(const Bytes& content);
// The same with --utf8, by the scalar UTF-8 kernel.
Bytes StripScalarUtf8(const Bytes& content);

class BenchSetup {
 public:
  explicit BenchSetup(const BenchOptions& options);

  const BenchOptions& options() const { return options_; }
  const testing::TempDir& scratch() const { return scratch_; }
  // The text-like and random masters of the options' size.
  const std::vector<DataSet>& big_sets() const { return big_sets_; }
  // 100 bytes of text with three bytes the default set drops.
  const DataSet& small_set() const { return small_set_; }
  // 20 KiB of text, and the same in five pieces spread over 5 GiB of holes.
  const DataSet& sparse_check_set() const { return sparse_check_set_; }
  // The sets --utf8 is timed on, of the options' size: UTF-8 text with 10%
  // of its characters not ASCII, the random master and ASCII text.
  std::vector<const DataSet*> utf8_sets() const;

  // Writes the masters out, with their results.
  void MakeDataSets();
  void PrintHeader() const;

  // The file every timed run copies its master to and strips.
  std::string WorkFile() const { return scratch_ / "work.dat"; }
  // The same in the memory folder, for the page-cached comparisons.
  const MemoryFolder& memory() const { return memory_; }
  std::string MemoryWorkFile() const { return memory_.path() + "/work.dat"; }
  std::string TrOutput() const { return scratch_ / "tr.out"; }
  std::string LogFile() const { return scratch_ / "programs.log"; }

  // A child's options: args, this environment (an empty settings folder,
  // a runtime folder of its own, LC_ALL=C), stdout and stderr to output_path
  // (empty: the log).
  testing::ChildOptions Options(std::vector<std::string> args, const std::string& output_path = "") const;

 private:
  const BenchOptions& options_;
  testing::TempDir scratch_;
  // The programs see an empty settings folder (the default set) and a runtime
  // folder of their own for the instance lock.
  testing::TempDir config_folder_;
  testing::TempDir runtime_folder_;
  MemoryFolder memory_;  // before the scratch folder goes
  std::vector<DataSet> big_sets_;
  DataSet small_set_;
  DataSet sparse_check_set_;
  DataSet utf8_text_set_;
  DataSet ascii_text_set_;
};

// Runs program to its end and returns its status (128 + N for signal N);
// a stop signal meanwhile ends it and stops the run (BenchStopped).
int RunToEnd(const std::string& program, const testing::ChildOptions& options);

}  // namespace quelbix::bench
