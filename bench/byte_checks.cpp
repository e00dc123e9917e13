// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/byte_checks.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/bench_error.h"
#include "bench/bench_files.h"
#include "bench/command_line.h"
#include "bench/comparisons.h"
#include "platform/quoted_name.h"

namespace quelbix::bench {

namespace {

// Runs each benchmarked program once per data set, untimed, and compares the bytes it leaves with
// the contents the set expects. CheckBytes takes the big sets, then the --utf8 sets, then the
// small one. The helpers share two scratch paths, the work file and the tr output, so a result has
// to be compared before a later helper replaces it. A failed check prints NO and makes the final
// result false, but the checks after it still run.
const char* YesNo(bool ok) { return ok ? "yes" : "NO"; }

// The status has to match exactly, so a caller can ask for a nonzero one: CheckCounted expects
// kCheckFound, and a run that exits 0 there fails.
bool Ran(const BenchSetup& setup, const std::string& program, std::vector<std::string> args, int status = 0,
         const std::string& output = "") {
  return RunToEnd(program, setup.Options(std::move(args), output)) == status;
}

bool ShellRan(const BenchSetup& setup, const std::string& script) {
  return Ran(setup, setup.options().shell, {"-c", script});
}

// The strip works in place, hence the fresh copy first. The stripped file stays behind, and
// CheckBytes compares it with tr's output.
bool StripRight(const BenchSetup& setup, const DataSet& set) {
  FreshCopy(set.master, setup.WorkFile(), false);
  return Ran(setup, setup.options().quelbix, {setup.WorkFile()}) && FileEquals(setup.WorkFile(), set.expected);
}

bool TrRight(const BenchSetup& setup, const DataSet& set) {
  // tr takes no file names, so a shell has to do the redirections. Only the words are quoted; <
  // and > stay bare so that the shell acts on them.
  const std::string script = CommandLine({setup.options().tr, "-cd", TrSet()}) + " < " +
                             platform::ShellWord(set.master) + " > " + platform::ShellWord(setup.TrOutput());
  return ShellRan(setup, script) && FileEquals(setup.TrOutput(), set.expected);
}

bool RewriteUnchanged(const BenchSetup& setup, const DataSet& set) {
  FreshCopy(set.master, setup.WorkFile(), false);
  // The rewrite filters nothing, so the file is compared with the master here, not with
  // set.expected.
  return Ran(setup, setup.options().rewrite, {setup.WorkFile()}) && FilesEqual(setup.WorkFile(), set.master);
}

// The line --check prints for the master of set, up to its offset.
bool CheckCounted(const BenchSetup& setup, const DataSet& set) {
  const std::string report = setup.scratch() / "check.out";
  ::unlink(report.c_str());
  // A set of 100 bytes of which 97 are kept gives "3 of 100 bytes not allowed". The text ends
  // before the offset, so starts_with leaves the offset itself unchecked.
  const std::string expected = "'" + set.master + "': " + std::to_string(set.size - set.expected.size()) + " of " +
                               std::to_string(set.size) + " bytes not allowed, the first at offset ";
  return Ran(setup, setup.options().quelbix, {"--check", set.master}, kCheckFound, report) &&
         testing::AsText(testing::ReadFile(report)).starts_with(expected);
}

bool StdinFilterRight(const BenchSetup& setup, const DataSet& set) {
  // Writes to the same path as TrRight, so tr's result is gone after this.
  const std::string script = CommandLine({setup.options().quelbix, "-"}) + " < " + platform::ShellWord(set.master) +
                             " > " + platform::ShellWord(setup.TrOutput());
  return ShellRan(setup, script) && FileEquals(setup.TrOutput(), set.expected);
}

bool Utf8StripRight(const BenchSetup& setup, const DataSet& set) {
  FreshCopy(set.master, setup.WorkFile(), false);
  return Ran(setup, setup.options().quelbix, {"--utf8", setup.WorkFile()}) &&
         FileEquals(setup.WorkFile(), set.utf8_expected);
}

bool Utf8StdinFilterRight(const BenchSetup& setup, const DataSet& set) {
  const std::string script = CommandLine({setup.options().quelbix, "--utf8", "-"}) + " < " +
                             platform::ShellWord(set.master) + " > " + platform::ShellWord(setup.TrOutput());
  return ShellRan(setup, script) && FileEquals(setup.TrOutput(), set.utf8_expected);
}

// The sets of the --utf8 table, both of its strips.
bool CheckUtf8Bytes(const BenchSetup& setup, bool stdin_filter) {
  bool all = true;
  for (const DataSet* set : setup.utf8_sets()) {
    const bool utf8 = Utf8StripRight(setup, *set);
    // A filter that cannot run here counts as right, so it does not fail the total; the line
    // printed says "not run" instead.
    const bool filtered = !stdin_filter || Utf8StdinFilterRight(setup, *set);
    const bool strip = StripRight(setup, *set);
    std::printf(
        "%s: quelbix --utf8 = scalar UTF-8 kernel: %s; quelbix --utf8 - = scalar UTF-8 kernel: %s; "
        "quelbix = scalar kernel: %s\n",
        set->name.c_str(), YesNo(utf8), stdin_filter ? YesNo(filtered) : "not run", YesNo(strip));
    all = all && utf8 && filtered && strip;
    CheckStop();
  }
  return all;
}

}  // namespace

bool CheckBytes(const BenchSetup& setup) {
  std::printf("== the programs' results, byte for byte (one untimed run each)\n");
  // --check is tried only when a read floor is given, the same condition on which its timed
  // comparison depends.
  const bool check = !setup.options().read_floor.empty();
  const bool stdin_filter = StdinFilterSkipReason(setup).empty();
  bool all = true;
  for (const DataSet& set : setup.big_sets()) {
    // The order matters: StripRight leaves the work file and TrRight the tr output, and both must
    // still be there for the direct comparison below. RewriteUnchanged then replaces the first and
    // StdinFilterRight the second.
    const bool strip = StripRight(setup, set), tr = TrRight(setup, set);
    // Both outputs, compared directly.
    const bool same = strip && tr && FilesEqual(setup.WorkFile(), setup.TrOutput());
    const bool rewrite = RewriteUnchanged(setup, set);
    const bool counted = !check || CheckCounted(setup, set);
    const bool filtered = !stdin_filter || StdinFilterRight(setup, set);
    std::printf(
        "%s: quelbix = scalar kernel: %s; tr -cd = scalar kernel: %s; quelbix = tr -cd: %s; "
        "rewrite left the file unchanged: %s; --check counted the dropped bytes: %s; "
        "quelbix - = scalar kernel: %s\n",
        set.name.c_str(), YesNo(strip), YesNo(tr), YesNo(same), YesNo(rewrite), check ? YesNo(counted) : "not run",
        stdin_filter ? YesNo(filtered) : "not run");
    all = all && strip && tr && same && rewrite && counted && filtered;
    CheckStop();
  }
  // The call stands left of && so that the --utf8 sets are checked even after an earlier failure.
  all = CheckUtf8Bytes(setup, stdin_filter) && all;
  const bool small = StripRight(setup, setup.small_set());
  std::printf("100-byte file: quelbix = scalar kernel: %s\n\n", YesNo(small));
  std::fflush(stdout);
  return all && small;
}

}  // namespace quelbix::bench
