// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/comparisons.h"

#include <sys/stat.h>

#include <optional>
#include <string_view>

#include "bench/command_line.h"
#include "platform/quoted_name.h"
#include "strip/kernels/kernel_table.h"
#include "strip/strip_file.h"

namespace quelbix::bench {

namespace {

// Defines the timed comparisons as data: their commands, the ratios between them and the data they
// run on. A command line is a function of a Scene, so one row serves several data sets, with the
// paths filled in when the line is built. Ratios name commands by position, so reordering a
// command list means renumbering numerator, denominator and minus. Commands set against each other
// are launched alike, all bare, all through sh or all through env, so that the launch cost falls
// on both sides.
constexpr const char* kTruncate = "/usr/bin/truncate";
constexpr const char* kEnv = "/usr/bin/env";

// The script becomes a single word. Words inside it are therefore quoted twice: once for the shell
// that runs the script, once for the outer command line.
std::string Shell(const Scene& s, const std::string& script) {
  return CommandLine({s.setup.options().shell, "-c", script});
}

// The path comes from the scene and not from the setup, because comparisons in the memory folder
// strip a different file.
std::string Work(const Scene& s) { return s.work; }
// This is the length after the byte strip. It does not describe the result of --utf8, which has
// its own expected contents.
std::string KeptLength(const Scene& s) { return std::to_string(s.set.expected.size()); }

// The master copied to the work file, page-cached and, unless --no-sync,
// written out, so that no write-back of the copy runs during the timed run.
std::string FreshCopy(const Scene& s) {
  // The old tr output is removed too, so each timed tr creates its file anew instead of truncating
  // the previous one. The && chain makes the preparation fail if any step does.
  std::string script =
      CommandLine({"rm", "-f", Work(s), s.setup.TrOutput()}) + " && " + CommandLine({"cp", s.master, Work(s)});
  if (s.setup.options().sync) script += " && " + CommandLine({"sync", "-d", Work(s)});
  return Shell(s, script);
}

// The 100-byte file back before each run, so that each run strips for real.
std::string RestoreSmall(const Scene& s) { return CommandLine({"cp", s.master, Work(s)}); }

std::vector<std::string> StripWords(const Scene& s) { return {s.setup.options().quelbix, Work(s)}; }
// Passes a block size but no kept length; DurableFloor adds the length as a further argument.
std::vector<std::string> RewriteWords(const Scene& s) {
  return {s.setup.options().rewrite, Work(s), std::to_string(kMiB)};
}
std::vector<std::string> TrWords(const Scene& s) { return {s.setup.options().tr, "-cd", TrSet()}; }
// Reads the work file, not the master, so tr gets the same freshly made copy as the strip it is
// compared with.
std::string TrToOutput(const Scene& s) {
  return CommandLine(TrWords(s)) + " < " + platform::ShellWord(Work(s)) + " > " +
         platform::ShellWord(s.setup.TrOutput());
}

std::string Strip(const Scene& s) { return CommandLine(StripWords(s)); }
std::string Rewrite(const Scene& s) { return CommandLine(RewriteWords(s)); }
// The rewrite with the strip's block, syncs and cut: the floor of a durable strip.
std::string DurableFloor(const Scene& s) {
  return CommandLine({s.setup.options().rewrite, Work(s), std::to_string(kDefaultBlockSize), KeptLength(s)});
}
// FreshCopy restores the full length before each run, so each run has something to cut.
std::string Cut(const Scene& s) { return CommandLine({kTruncate, "-s", KeptLength(s), Work(s)}); }

std::string ShellStrip(const Scene& s) { return Shell(s, CommandLine(StripWords(s))); }
std::string ShellRewrite(const Scene& s) { return Shell(s, CommandLine(RewriteWords(s))); }
std::string ShellTr(const Scene& s) { return Shell(s, TrToOutput(s)); }
// The sync runs only when tr succeeded, so a failure of either one shows in the shell's exit
// status.
std::string ShellTrSynced(const Scene& s) {
  return Shell(s, TrToOutput(s) + " && " + CommandLine({"sync", "-d", s.setup.TrOutput()}));
}

// Reads the master directly: nothing is modified, so the command needs no prepare step.
std::string Check(const Scene& s) { return CommandLine({s.setup.options().quelbix, "--check", s.master}); }
std::string CheckSparseCopy(const Scene& s) {
  return CommandLine({s.setup.options().quelbix, "--check", s.set.sparse_copy});
}
std::string ReadFloor(const Scene& s) { return CommandLine({s.setup.options().read_floor, s.master}); }

std::string Nothing(const Scene& s) { return CommandLine({s.setup.options().nothing}); }
std::string Version(const Scene& s) { return CommandLine({s.setup.options().quelbix, "--version"}); }

// The cat at each end gives both filters a pipe on standard input and on standard output, whatever
// kind of file the master is.
std::string PipeThrough(const Scene& s, const std::vector<std::string>& filter) {
  return Shell(s, CommandLine({"cat", s.master}) + " | " + CommandLine(filter) + " | cat");
}
std::string PipeQuelbix(const Scene& s) { return PipeThrough(s, {s.setup.options().quelbix, "-"}); }
std::string PipeTr(const Scene& s) { return PipeThrough(s, TrWords(s)); }

// A command through env, with quelbix's kernel and read-ahead variables
// unset but for the settings given: every row of a table pays for the same
// extra exec, and a variable of the caller's changes no row.
std::string ThroughEnv(const std::vector<std::string>& settings, const std::vector<std::string>& words) {
  // env wants its options first, then the assignments, then the command. Since -u is applied
  // before the assignments, a forced kernel survives: env -u QUELBIX_KERNEL -u QUELBIX_READ_AHEAD
  // QUELBIX_KERNEL=scalar quelbix FILE runs with scalar.
  std::vector<std::string> line = {kEnv, "-u", "QUELBIX_KERNEL", "-u", "QUELBIX_READ_AHEAD"};
  line.insert(line.end(), settings.begin(), settings.end());
  line.insert(line.end(), words.begin(), words.end());
  return CommandLine(line);
}

// The settings are captured by value, because the returned function is stored in a TimedCommand
// and called long after the argument is gone.
LineOf StripWith(std::vector<std::string> settings) {
  return [settings](const Scene& s) { return ThroughEnv(settings, StripWords(s)); };
}
// The floor of a page-cached strip: the same reads with the strip's block,
// as many bytes written as it keeps, and the cut, unsynced.
std::string KeepingFloor(const Scene& s) {
  return ThroughEnv({},
                    {s.setup.options().rewrite, "--keep", KeptLength(s), Work(s), std::to_string(kDefaultBlockSize)});
}

std::string NoReadFloor(const BenchSetup& setup) {
  return setup.options().read_floor.empty() ? "skipped: no --read-floor" : "";
}

// A file system without holes has written the sparse copy out in full.
std::string NoHoles(const BenchSetup& setup) {
  struct stat info {};
  const std::string& path = setup.sparse_check_set().sparse_copy;
  // st_blocks counts units of 512 bytes, so the bound of 1 MiB is 2048 blocks. The 20 KiB of data
  // need about 40 of them, while 5 GiB written out in full take 10,485,760. A stat that fails
  // skips the comparison as well.
  if (::stat(path.c_str(), &info) != 0 || static_cast<std::uint64_t>(info.st_blocks) * 512 >= kMiB)
    return "skipped: " + setup.scratch().path() + " makes no holes";
  return "";
}

// A timed command: what the table's rows are made of.
TimedCommand Timed(std::string label, LineOf line, LineOf prepare = {}, int status = 0) {
  // The values are given in the field order of TimedCommand. Without further arguments there is no
  // prepare step and every run must exit with 0.
  return {std::move(label), std::move(line), std::move(prepare), status};
}

// The strip with the kernel in force, with each slower kernel this CPU runs
// forced, and as one thread, each against the page-cached floor.
Comparison PerKernelAgainstFloor() {
  Comparison c{.title = "quelbix FILE per kernel against its page-cached floor (files in the memory folder)",
               .data = Data::kBigFilesInMemory};
  // The ratio is added before its command, so commands.size() is still the index that the command
  // is about to get: 0 for the first call, 1 for the second. Swapping the two steps would make
  // each numerator point one too far.
  const auto add = [&c](std::string label, LineOf line, std::string ratio, std::optional<Measure> limit) {
    c.ratios.push_back({.label = std::move(ratio),
                        .numerator = static_cast<int>(c.commands.size()),
                        .limit = limit,
                        .in_summary = true});
    c.commands.push_back(Timed(std::move(label), std::move(line), FreshCopy));
  };
  // Takes the last supported kernel as the one in force, so this depends on the order of
  // SupportedKernels().
  const std::string fastest(SupportedKernels().back().name);
  // A CPU without a vector kernel runs the scalar one: its target holds.
  add("quelbix FILE (in force: " + fastest + ")", StripWith({}), "strip / floor, in force (" + fastest + ")",
      fastest == "scalar" ? Measure::kScalarStripOverFloor : Measure::kVectorStripOverFloor);
  for (const std::string_view name : {"avx2", "ssse3", "scalar"}) {
    // The fastest kernel already has the first row, and one that FindKernel does not return cannot
    // be forced. With avx2 in force, this leaves at most ssse3 and scalar.
    if (name == fastest || FindKernel(name) == nullptr) continue;
    const std::string setting = "QUELBIX_KERNEL=" + std::string(name);
    // ssse3 has no limit of its own: its ratio still reaches the summary through in_summary, but
    // without a verdict.
    add(setting + " quelbix FILE", StripWith({setting}), "strip / floor, " + std::string(name) + " forced",
        name == "avx2"     ? std::optional(Measure::kVectorStripOverFloor)
        : name == "scalar" ? std::optional(Measure::kScalarStripOverFloor)
                           : std::nullopt);
  }
  add("QUELBIX_READ_AHEAD=0 quelbix FILE", StripWith({"QUELBIX_READ_AHEAD=0"}),
      "strip / floor, one thread (READ_AHEAD=0)", std::nullopt);
  // The number of rows depends on the CPU, so the floor's index is known only now and the
  // denominators are filled in afterwards. With avx2 in force and both slower kernels found, the
  // strips take 0 to 2, the single-thread run 3 and the floor 4.
  const int floor = static_cast<int>(c.commands.size());
  c.commands.push_back(Timed("floor: reads, kept length written, cut", KeepingFloor, FreshCopy));
  for (Ratio& ratio : c.ratios) ratio.denominator = floor;
  return c;
}

std::vector<std::string> Utf8StripWords(const Scene& s) { return {s.setup.options().quelbix, "--utf8", Work(s)}; }
// Goes through env without settings because the byte strip beside it does: both then pay for the
// extra exec and ignore the caller's variables.
std::string Utf8Strip(const Scene& s) { return ThroughEnv({}, Utf8StripWords(s)); }

// --utf8 against the byte strip of the same file, both with the kernel in
// force. The ratio's target depends on how much of the file is not ASCII:
// one per set, in the order of utf8_sets().
Comparison Utf8AgainstByteStrip() {
  return {
      .title = "quelbix --utf8 FILE against quelbix FILE (files in the memory folder)",
      .data = Data::kUtf8FilesInMemory,
      .commands = {Timed("quelbix --utf8 FILE", Utf8Strip, FreshCopy), Timed("quelbix FILE", StripWith({}), FreshCopy)},
      .ratios = {{.label = "--utf8 strip / byte strip",
                  .numerator = 0,
                  .denominator = 1,
                  .set_limits = {Measure::kUtf8OverStripOnUtf8Text, Measure::kUtf8OverStripOnRandom,
                                 Measure::kUtf8OverStripOnAsciiText}}}};
}

}  // namespace

// The scene holds references to setup and set, so both have to outlive it. The master and the work
// file are chosen together, which keeps a comparison in the memory folder there for reading and
// for writing.
Scene SceneOf(const BenchSetup& setup, const DataSet& set, Data data) {
  if (data == Data::kBigFilesInMemory || data == Data::kUtf8FilesInMemory)
    return {setup, set, set.memory_master, setup.MemoryWorkFile()};
  return {setup, set, set.master, setup.WorkFile()};
}

// Each call builds the list anew. Measured keeps a pointer to its Comparison, so the returned
// vector has to live as long as the reports made from it. In the first comparison, minus = 3 names
// the cut, the fourth command, which is taken off the strip's time before the division. A command
// that finds bytes to drop with --check must carry kCheckFound, or its normal exit would count as
// a failure.
std::vector<Comparison> Comparisons() {
  return {
      {.title = "quelbix FILE against its floors",
       .commands = {Timed("quelbix FILE", Strip, FreshCopy),
                    Timed("rewrite in place, unfiltered (1 MiB blocks)", Rewrite, FreshCopy),
                    Timed("durable floor: rewrite, syncs and cut", DurableFloor, FreshCopy),
                    Timed("(the cut alone: truncate -s to the kept length)", Cut, FreshCopy)},
       .ratios =
           {{.label = "strip / durable floor", .numerator = 0, .denominator = 2, .limit = Measure::kStripOverDurable},
            {.label = "strip / rewrite",
             .numerator = 0,
             .denominator = 1,
             .note = "(the strip syncs, the rewrite does not)"},
            {.label = "(strip - cut) / rewrite",
             .numerator = 0,
             .denominator = 1,
             .note = "(what the pass costs)",
             .minus = 3}}},
      PerKernelAgainstFloor(),
      Utf8AgainstByteStrip(),
      // tr needs a shell for its redirections: every command of this one gets one.
      {.title = "quelbix FILE against tr -cd, each through sh -c",
       .commands = {Timed("sh -c 'quelbix FILE'", ShellStrip, FreshCopy),
                    Timed("sh -c 'rewrite in place, unfiltered'", ShellRewrite, FreshCopy),
                    Timed("sh -c 'tr -cd ... < FILE > OUT'", ShellTr, FreshCopy),
                    Timed("sh -c 'tr -cd ... < FILE > OUT && sync -d OUT'", ShellTrSynced, FreshCopy)},
       .ratios = {{.label = "tr -cd / rewrite", .numerator = 2, .denominator = 1, .note = "(bound of tr / strip)"},
                  {.label = "tr -cd / strip", .numerator = 2, .denominator = 0, .note = "(tr does not sync)"},
                  {.label = "tr -cd + sync -d / strip",
                   .numerator = 3,
                   .denominator = 0,
                   .note = "(both durable)",
                   .in_summary = true}}},
      {.title = "quelbix --check FILE against the same pread loop without the count",
       .commands = {Timed("quelbix --check FILE", Check, {}, kCheckFound),
                    Timed("read floor (the same pread loop, no count)", ReadFloor)},
       .ratios =
           {{.label = "--check / read floor", .numerator = 0, .denominator = 1, .limit = Measure::kCheckOverReadFloor}},
       .warmup = 1,
       .skip_reason = NoReadFloor},
      {.title = "quelbix --check of a 5 GiB sparse file against the dense file of its 20 KiB of data",
       .data = Data::kSparseCheckFile,
       .commands = {Timed("quelbix --check SPARSE (5 GiB, 20 KiB of data)", CheckSparseCopy, {}, kCheckFound),
                    Timed("quelbix --check DENSE (the 20 KiB alone)", Check, {}, kCheckFound)},
       .ratios = {{.label = "sparse --check / dense --check",
                   .numerator = 0,
                   .denominator = 1,
                   .limit = Measure::kSparseCheckOverDense}},
       .warmup = 20,
       .skip_reason = NoHoles},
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
       .ratios = {{.label = "100-byte strip / do-nothing C",
                   .numerator = 0,
                   .denominator = 1,
                   .limit = Measure::kStartupOverNothing}},
       .warmup = 20},
  };
}

std::vector<const DataSet*> SetsOf(const BenchSetup& setup, Data data) {
  if (data == Data::kSmallFile) return {&setup.small_set()};
  if (data == Data::kSparseCheckFile) return {&setup.sparse_check_set()};
  if (data == Data::kUtf8FilesInMemory) return setup.utf8_sets();
  // Serves both kBigFiles and kBigFilesInMemory: the sets are the same, and SceneOf picks the
  // paths. The pointers refer to sets owned by setup and are valid only as long as those are.
  std::vector<const DataSet*> sets;
  for (const DataSet& set : setup.big_sets()) sets.push_back(&set);
  return sets;
}

// Octal escapes for tr itself to read, hence the doubled backslashes: tab (9), newline (10),
// carriage return (13) and space to tilde (32 to 126). With -cd, tr deletes every byte outside
// this set.
const char* TrSet() { return "\\11\\12\\15\\40-\\176"; }

std::string StdinFilterSkipReason(const BenchSetup& setup) {
  // quelbix stands last in the pipe, so the shell's exit status is its own. The probe runs the
  // program for real, and an empty answer means that the filter works.
  const std::string probe = "printf x | " + CommandLine({setup.options().quelbix, "-"});
  const int status = RunToEnd(setup.options().shell, setup.Options({"-c", probe}));
  if (status == 0) return "";
  return "skipped: `printf x | quelbix -` fails here (status " + std::to_string(status) + ")";
}

}  // namespace quelbix::bench
