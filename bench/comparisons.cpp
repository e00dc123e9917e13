// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/comparisons.h"

#include "bench/command_line.h"
#include "filter/strip_file.h"

namespace quelbix::bench {

namespace {

constexpr const char* kTruncate = "/usr/bin/truncate";

std::string Shell(const Scene& s, const std::string& script) {
  return CommandLine({s.setup.options().shell, "-c", script});
}

std::string Work(const Scene& s) { return s.setup.WorkFile(); }
std::string KeptLength(const Scene& s) { return std::to_string(s.set.expected.size()); }

// The master copied to the work file, page-cached and, unless --no-sync,
// written out, so that no write-back of the copy runs during the timed run.
std::string FreshCopy(const Scene& s) {
  std::string script = CommandLine({"rm", "-f", Work(s), s.setup.TrOutput()}) + " && " +
                       CommandLine({"cp", s.set.master, Work(s)});
  if (s.setup.options().sync) script += " && " + CommandLine({"sync", "-d", Work(s)});
  return Shell(s, script);
}

// The 100-byte file back before each run, so that each run strips for real.
std::string RestoreSmall(const Scene& s) { return CommandLine({"cp", s.set.master, Work(s)}); }

std::vector<std::string> StripWords(const Scene& s) { return {s.setup.options().quelbix, Work(s)}; }
std::vector<std::string> RewriteWords(const Scene& s) {
  return {s.setup.options().rewrite, Work(s), std::to_string(kMiB)};
}
std::vector<std::string> TrWords(const Scene& s) { return {s.setup.options().tr, "-cd", TrSet()}; }
std::string TrToOutput(const Scene& s) {
  return CommandLine(TrWords(s)) + " < " + Quoted(Work(s)) + " > " + Quoted(s.setup.TrOutput());
}

std::string Strip(const Scene& s) { return CommandLine(StripWords(s)); }
std::string Rewrite(const Scene& s) { return CommandLine(RewriteWords(s)); }
// The rewrite with the strip's block, syncs and cut: the floor of a durable strip.
std::string DurableFloor(const Scene& s) {
  return CommandLine({s.setup.options().rewrite, Work(s), std::to_string(kDefaultBlockSize), KeptLength(s)});
}
std::string Cut(const Scene& s) { return CommandLine({kTruncate, "-s", KeptLength(s), Work(s)}); }

std::string ShellStrip(const Scene& s) { return Shell(s, CommandLine(StripWords(s))); }
std::string ShellRewrite(const Scene& s) { return Shell(s, CommandLine(RewriteWords(s))); }
std::string ShellTr(const Scene& s) { return Shell(s, TrToOutput(s)); }
std::string ShellTrSynced(const Scene& s) {
  return Shell(s, TrToOutput(s) + " && " + CommandLine({"sync", "-d", s.setup.TrOutput()}));
}

std::string Check(const Scene& s) { return CommandLine({s.setup.options().quelbix, "--check", s.set.master}); }
std::string ReadFloor(const Scene& s) { return CommandLine({s.setup.options().read_floor, s.set.master}); }

std::string Nothing(const Scene& s) { return CommandLine({s.setup.options().nothing}); }
std::string Version(const Scene& s) { return CommandLine({s.setup.options().quelbix, "--version"}); }

std::string PipeThrough(const Scene& s, const std::vector<std::string>& filter) {
  return Shell(s, CommandLine({"cat", s.set.master}) + " | " + CommandLine(filter) + " | cat");
}
std::string PipeQuelbix(const Scene& s) { return PipeThrough(s, {s.setup.options().quelbix, "-"}); }
std::string PipeTr(const Scene& s) { return PipeThrough(s, TrWords(s)); }

std::string NoReadFloor(const BenchSetup& setup) {
  return setup.options().read_floor.empty() ? "skipped: no --read-floor" : "";
}

// A timed command: what the table's rows are made of.
TimedCommand Timed(std::string label, LineOf line, LineOf prepare = {}, int status = 0) {
  return {std::move(label), std::move(line), std::move(prepare), status};
}

}  // namespace

std::vector<Comparison> Comparisons() {
  return {
      {.title = "quelbix FILE against its floors",
       .commands = {Timed("quelbix FILE", Strip, FreshCopy),
                    Timed("rewrite in place, unfiltered (1 MiB blocks)", Rewrite, FreshCopy),
                    Timed("durable floor: rewrite, syncs and cut", DurableFloor, FreshCopy),
                    Timed("(the cut alone: truncate -s to the kept length)", Cut, FreshCopy)},
       .ratios = {{.label = "strip / durable floor", .numerator = 0, .denominator = 2,
                   .limit = Measure::kStripOverDurable},
                  {.label = "strip / rewrite", .numerator = 0, .denominator = 1,
                   .note = "(the strip syncs, the rewrite does not)"},
                  {.label = "(strip - cut) / rewrite", .numerator = 0, .denominator = 1,
                   .note = "(what the pass costs)", .minus = 3}}},
      // tr needs a shell for its redirections: every command of this one gets one.
      {.title = "quelbix FILE against tr -cd, each through sh -c",
       .commands = {Timed("sh -c 'quelbix FILE'", ShellStrip, FreshCopy),
                    Timed("sh -c 'rewrite in place, unfiltered'", ShellRewrite, FreshCopy),
                    Timed("sh -c 'tr -cd ... < FILE > OUT'", ShellTr, FreshCopy),
                    Timed("sh -c 'tr -cd ... < FILE > OUT && sync -d OUT'", ShellTrSynced, FreshCopy)},
       .ratios = {{.label = "tr -cd / rewrite", .numerator = 2, .denominator = 1, .note = "(bound of tr / strip)"},
                  {.label = "tr -cd / strip", .numerator = 2, .denominator = 0, .note = "(tr does not sync)"},
                  {.label = "tr -cd + sync -d / strip", .numerator = 3, .denominator = 0,
                   .note = "(both durable)", .in_summary = true}}},
      {.title = "quelbix --check FILE against the same pread loop without the count",
       .commands = {Timed("quelbix --check FILE", Check, {}, kCheckFound),
                    Timed("read floor (the same pread loop, no count)", ReadFloor)},
       .ratios = {{.label = "--check / read floor", .numerator = 0, .denominator = 1,
                   .limit = Measure::kCheckOverReadFloor}},
       .warmup = 1,
       .skip_reason = NoReadFloor},
      {.title = "quelbix - against tr -cd in the same pipe",
       .commands = {Timed("sh -c 'cat FILE | quelbix - | cat'", PipeQuelbix),
                    Timed("sh -c 'cat FILE | tr -cd ... | cat'", PipeTr)},
       .ratios = {{.label = "quelbix - / tr -cd, in a pipe", .numerator = 0, .denominator = 1, .in_summary = true}},
       .skip_reason = StdinFilterSkipReason},
      {.title = "start-up: a 100-byte strip against a do-nothing C program",
       .data = Data::kSmallFile,
       .commands = {Timed("quelbix FILE (100 bytes, 3 of them dropped)", Strip, RestoreSmall),
                    Timed("do-nothing C program", Nothing, RestoreSmall),
                    Timed("quelbix --version (no lock, no settings)", Version, RestoreSmall)},
       .ratios = {{.label = "100-byte strip / do-nothing C", .numerator = 0, .denominator = 1,
                   .limit = Measure::kStartupOverNothing}},
       .warmup = 20},
  };
}

std::vector<const DataSet*> SetsOf(const BenchSetup& setup, Data data) {
  if (data == Data::kSmallFile) return {&setup.small_set()};
  std::vector<const DataSet*> sets;
  for (const DataSet& set : setup.big_sets()) sets.push_back(&set);
  return sets;
}

const char* TrSet() { return "\\11\\12\\15\\40-\\176"; }

std::string StdinFilterSkipReason(const BenchSetup& setup) {
  const std::string probe = "printf x | " + CommandLine({setup.options().quelbix, "-"});
  const int status = RunToEnd(setup.options().shell, setup.Options({"-c", probe}));
  if (status == 0) return "";
  return "skipped: `printf x | quelbix -` fails here (status " + std::to_string(status) + ")";
}

}  // namespace quelbix::bench
