// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The whole-process comparisons, one row each: the commands hyperfine times
// side by side on the same data, and the ratios printed from their medians.
// A new comparison is a new row of Comparisons().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench/bench_setup.h"
#include "bench/round_ratios.h"

namespace quelbix::bench {

// What one command line is built for: the setup and one data set, with the
// files its commands read and strip.
struct Scene {
  const BenchSetup& setup;
  const DataSet& set;
  std::string master;  // the set's master, or its copy in the memory folder
  std::string work;    // the file each timed run copies master to and strips
};

// A hyperfine -N command line for a scene (see command_line.h).
using LineOf = std::function<std::string(const Scene&)>;

struct TimedCommand {
  std::string label{};
  LineOf line{};
  LineOf prepare{};  // run before each timed run (not timed); empty: nothing
  int status = 0;    // the exit status every run must have
};

enum class Data {
  kBigFiles,           // each big data set (text-like, random)
  kBigFilesInMemory,   // the same, master and work file in the memory folder
  kSmallFile,          // the 100-byte file, runs of --startup-runs
  kSparseCheckFile,    // the 20 KiB file and its sparse copy, runs of --startup-runs
  kUtf8FilesInMemory,  // UTF-8 text, random and ASCII text, in the memory folder
};

// Whether a comparison's runs take milliseconds: --startup-runs of them,
// timed in microseconds.
inline bool TakesMilliseconds(Data data) { return data == Data::kSmallFile || data == Data::kSparseCheckFile; }

struct Comparison {
  std::string title{};
  Data data = Data::kBigFiles;
  std::vector<TimedCommand> commands{};
  std::vector<Ratio> ratios{};
  int warmup = 0;  // untimed runs of each command first
  // Empty when the comparison can run here, else why not (printed).
  std::function<std::string(const BenchSetup&)> skip_reason{};
};

std::vector<Comparison> Comparisons();

// The data sets a comparison runs on.
std::vector<const DataSet*> SetsOf(const BenchSetup& setup, Data data);
Scene SceneOf(const BenchSetup& setup, const DataSet& set, Data data);

// What the byte checks and the comparisons share: the tr -cd of the default
// set, and whether quelbix filters its standard input (`quelbix -`).
const char* TrSet();
// A file with bytes to drop: --check exits 1, like cmp on files that differ.
inline constexpr int kCheckFound = 1;
std::string StdinFilterSkipReason(const BenchSetup& setup);

}  // namespace quelbix::bench
