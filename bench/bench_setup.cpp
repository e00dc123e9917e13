// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/bench_setup.h"

#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "bench/bench_error.h"
#include "bench/bench_files.h"
#include "bench/bench_system.h"
#include "settings/char_table.h"
#include "strip/kernels/block_kernels.h"
#include "strip/kernels/kernel_table.h"
#include "strip/strip_file.h"
#include "tests/support/text_like.h"

namespace quelbix::bench {

namespace {

// Prepares what the measurements run on: the parsed options, the master files with their expected
// results, and the environment of the child programs. One flag table feeds both getopt_long and
// the usage text. BenchSetup creates its folders on construction, but its data sets stay empty
// until MakeDataSets has run, so that call must come before the sets are used. It holds the
// options by reference, so they must outlive it.
int Count(const char* text) { return std::max(1, std::atoi(text)); }

// Declared ahead because the help row in kFlags calls it, while its definition reads kFlags.
void PrintUsage(std::FILE* to);

// The benchmark's options, one row each: getopt_long's table and the usage
// are both made from it.
struct BenchFlag {
  const char* name;
  const char* argument;  // null: the option takes none
  const char* help;      // null: not listed (the programs scripts/bench passes)
  // A plain function pointer is enough since the rows' lambdas capture nothing, which also lets
  // the table be constexpr. value is null for an option without an argument.
  void (*apply)(BenchOptions& options, const char* value);
};

// Numbers go through Count, so 0, a negative number or text without leading digits becomes 1:
// --rounds 0 means one round.
constexpr BenchFlag kFlags[] = {
    {"quelbix", "PATH", nullptr, [](BenchOptions& o, const char* v) { o.quelbix = v; }},
    {"rewrite", "PATH", nullptr, [](BenchOptions& o, const char* v) { o.rewrite = v; }},
    {"nothing", "PATH", nullptr, [](BenchOptions& o, const char* v) { o.nothing = v; }},
    {"read-floor", "PATH", "the plain read loop that quelbix --check is held to",
     [](BenchOptions& o, const char* v) { o.read_floor = v; }},
    {"hyperfine", "PATH", "the timer (default /usr/bin/hyperfine)",
     [](BenchOptions& o, const char* v) { o.hyperfine = v; }},
    {"tr", "PATH", nullptr, [](BenchOptions& o, const char* v) { o.tr = v; }},
    {"time", "PATH", nullptr, [](BenchOptions& o, const char* v) { o.time = v; }},
    {"dir", "DIR", "where the files go (default $TMPDIR or /tmp)", [](BenchOptions& o, const char* v) { o.dir = v; }},
    {"rounds", "N", "hyperfine runs per comparison, the order rotated (default 3)",
     [](BenchOptions& o, const char* v) { o.rounds = Count(v); }},
    {"runs", "N", "timed runs per command and round (default 7)",
     [](BenchOptions& o, const char* v) { o.runs = Count(v); }},
    {"startup-runs", "N", "the same for the 100-byte file (default 150)",
     [](BenchOptions& o, const char* v) { o.startup_runs = Count(v); }},
    {"size-mib", "N", "size of the big files (default 256)",
     [](BenchOptions& o, const char* v) { o.size = static_cast<std::size_t>(Count(v)) * kMiB; }},
    {"no-4g", nullptr, "skip the 4 GiB peak-memory run", [](BenchOptions& o, const char*) { o.big = false; }},
    {"no-million-holes", nullptr, "skip the sparse file with 1,000,000 holes (8 GiB, 4 GiB of data)",
     [](BenchOptions& o, const char*) { o.million_holes = false; }},
    {"no-sync", nullptr, "do not write each fresh copy out (sync -d) before its run",
     [](BenchOptions& o, const char*) { o.sync = false; }},
    {"sweep", nullptr, "also time the strip in-process per block size and kernel",
     [](BenchOptions& o, const char*) { o.sweep = true; }},
    {"only", "TEXT",
     "only the comparisons whose title holds TEXT, no memory or holes runs;\n--only sparse runs the sparse-file rows "
     "alone",
     [](BenchOptions& o, const char* v) { o.only = v; }},
    {"help", nullptr, "display this help and exit",
     [](BenchOptions&, const char*) {
       // Runs while the options are still being parsed, so --help works without the required
       // programs.
       PrintUsage(stdout);
       std::exit(0);
     }},
};

void PrintUsage(std::FILE* to) {
  // The longest listed head, "  --no-million-holes", takes 20 characters, which leaves one space
  // before its help. A longer one would push its text out of the column.
  constexpr int kHelpColumn = 21;
  std::fprintf(to, "usage: quelbix_bench --quelbix PATH --rewrite PATH --nothing PATH [options]\n");
  for (const BenchFlag& flag : kFlags) {
    if (!flag.help) continue;
    // "  --rounds N" has 12 characters and is padded with 9 spaces to reach the help column.
    const std::string head = std::string("  --") + flag.name + (flag.argument ? std::string(" ") + flag.argument : "");
    std::fprintf(to, "%-*s", kHelpColumn, head.c_str());
    for (const char* c = flag.help; *c; ++c) {
      std::fputc(*c, to);
      // A line break inside a help text starts the next line at the help column too.
      if (*c == '\n') std::fprintf(to, "%*s", kHelpColumn, "");
    }
    std::fputc('\n', to);
  }
}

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
  // The expected bytes come from the content in memory, not from the file, so they don't depend on
  // reading the master back. Members not listed here keep their empty defaults.
  return {std::move(name), std::move(master), StripScalar(content), content.size()};
}

DataSet MakeUtf8Set(std::string name, std::string master, const Bytes& content) {
  DataSet set = MakeSet(std::move(name), std::move(master), content);
  // Left empty in sets made by MakeSet alone, which is how PrintKept tells whether to print a
  // --utf8 share.
  set.utf8_expected = StripScalarUtf8(content);
  return set;
}

// The pieces lie in the middle of each GiB, so that holes begin and end
// the sparse copy.
DataSet MakeSparseCheckSet(const testing::TempDir& scratch) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  constexpr std::size_t kPieces = 5;
  constexpr std::size_t kPiece = 4096;
  const Bytes data = testing::TextLike(kPieces * kPiece, 3);
  // The set's size and expected bytes describe the dense 20 KiB master, not the 5 GiB length of
  // the sparse copy.
  DataSet set = MakeSet("20 KiB", scratch / "sparse-check.master", data);
  set.sparse_copy = scratch / "sparse-check.sparse";
  const platform::PosixFile file = OpenFile(set.sparse_copy, O_WRONLY | O_CREAT | O_TRUNC);
  // Setting the length first makes the whole file one hole; without it the file would end at the
  // last piece and have no hole behind it.
  if (const int error = file.Truncate(kPieces * kGiB)) FailErrno("truncate " + set.sparse_copy, error);
  for (std::size_t i = 0; i < kPieces; ++i) {
    const auto piece = data.begin() + static_cast<std::ptrdiff_t>(i * kPiece);
    // Piece i starts half a GiB into GiB i: piece 2 takes data bytes 8192 to 12287 and lands at
    // 2.5 GiB.
    WriteAt(file, Bytes(piece, piece + kPiece), i * kGiB + kGiB / 2);
  }
  return set;
}

// whole must not be 0. The sizes ParseOptions yields are at least 1 MiB, because Count never
// returns less than 1.
double Percent(std::size_t part, std::uint64_t whole) {
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

void PrintKept(const DataSet& s) {
  std::printf("  %-10s %" PRIu64 " MiB: the default set keeps %.1f%%", s.name.c_str(), s.size / kMiB,
              Percent(s.expected.size(), s.size));
  if (!s.utf8_expected.empty()) std::printf(", --utf8 %.1f%%", Percent(s.utf8_expected.size(), s.size));
  std::printf("\n");
}

}  // namespace

BenchOptions ParseOptions(int argc, char** argv) {
  BenchOptions o;
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  o.dir = tmp && *tmp ? tmp : "/tmp";
  // Each option's value is its row + 1, so that a missing value names it.
  std::vector<struct option> long_options;
  // getopt_long reports an error as '?', which is 63, so the table must stay below 63 rows for no
  // row number to be mistaken for it.
  for (const BenchFlag& flag : kFlags)
    long_options.push_back(
        {flag.name, flag.argument ? required_argument : no_argument, nullptr, static_cast<int>(&flag - kFlags) + 1});
  // getopt_long finds the end of the table by this zero row.
  long_options.push_back({nullptr, 0, nullptr, 0});
  ::opterr = 0;  // the messages are ours
  int found;
  while ((found = ::getopt_long(argc, argv, "", long_options.data(), nullptr)) != -1) {
    if (found == '?' && ::optopt > 0) Fail(std::string("missing value after --") + kFlags[::optopt - 1].name);
    if (found == '?') Fail(std::string("unknown argument ") + argv[::optind - 1] + " (see --help)");
    // Undoes the row + 1 numbering: "quelbix" is row 0, is returned as 1 and applied through
    // kFlags[0].
    kFlags[found - 1].apply(o, ::optarg);
  }
  // getopt_long moves arguments that aren't options to the end, so a stray word shows up here
  // wherever it stood on the command line.
  if (::optind < argc) Fail(std::string("unknown argument ") + argv[::optind] + " (see --help)");
  // Only these three programs are required; the others have defaults or, like read_floor, may stay
  // empty.
  if (o.quelbix.empty() || o.rewrite.empty() || o.nothing.empty()) {
    PrintUsage(stderr);
    std::exit(2);
  }
  return o;
}

Bytes StripScalar(const Bytes& content) {
  Bytes out(content.size());
  // The buffer starts at the input's size, as stripping only removes bytes, and is then cut to the
  // count the kernel returns.
  out.resize(StripBlockScalar(content.data(), content.size(), out.data(), DefaultSet()));
  return out;
}

Bytes StripScalarUtf8(const Bytes& content) {
  Bytes out(content.size());
  out.resize(StripUtf8Scalar(content.data(), content.size(), out.data(), DefaultSet(), true).kept);
  return out;
}

// Members are built in the order of their declaration: scratch_ has to exist before the two
// folders made inside it, and it is destroyed after them. With the default size of 256 MiB the
// memory folder is asked for 5 * 256 + 64 = 1344 MiB.
BenchSetup::BenchSetup(const BenchOptions& options)
    : options_(options),
      scratch_(options.dir),
      config_folder_(scratch_.path()),
      runtime_folder_(scratch_.path()),
      // The four big masters (the random one serves both tables) and the work file.
      memory_(scratch_.path(), 5 * options.size + 64 * kMiB) {}

// The pointers lead into this object, and big_sets_[1] exists only after MakeDataSets. They stay
// good as long as the setup lives and big_sets_ doesn't grow.
std::vector<const DataSet*> BenchSetup::utf8_sets() const { return {&utf8_text_set_, &big_sets_[1], &ascii_text_set_}; }

void BenchSetup::MakeDataSets() {
  // The order of the two big sets is fixed: utf8_sets and the copy loop below take the random one
  // by index 1. Building a set can take a while, so a stop signal is looked for after each of the
  // large ones.
  big_sets_.push_back(MakeSet("text-like", scratch_ / "text.master", testing::TextLike(options_.size, 1)));
  CheckStop();
  big_sets_.push_back(MakeUtf8Set("random", scratch_ / "random.master", testing::RandomBytes(options_.size, 2)));
  CheckStop();
  utf8_text_set_ = MakeUtf8Set("utf-8 text", scratch_ / "utf8-text.master", testing::Utf8Text(options_.size, 10, 6));
  CheckStop();
  ascii_text_set_ = MakeUtf8Set("ascii text", scratch_ / "ascii-text.master", testing::Utf8Text(options_.size, 0, 7));
  small_set_ = MakeSet("small", scratch_ / "small.master", SmallFile());
  sparse_check_set_ = MakeSparseCheckSet(scratch_);
  // big_sets_ is complete by now, so taking addresses of its elements is sound; a later push_back
  // could move them. The small and the sparse set get no copy in memory, so their memory_master
  // stays empty.
  for (DataSet* s : {&big_sets_[0], &big_sets_[1], &utf8_text_set_, &ascii_text_set_}) {
    // Written anew rather than copied: copy_file_range does not cross file systems.
    s->memory_master = memory_.path() + "/" + s->name + ".master";
    testing::WriteFile(s->memory_master, testing::ReadFile(s->master));
  }
  // The masters reach the disk now, not during a timed run.
  if (RunToEnd(options_.shell, Options({"-c", "sync"})) != 0) Fail("sync failed");
  for (const DataSet& s : big_sets_) PrintKept(s);
  for (const DataSet* s : {&utf8_text_set_, &ascii_text_set_}) PrintKept(*s);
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
  // Redirected output is buffered, so without the flush the header could stay unseen until well
  // into the measurements.
  std::fflush(stdout);
}

testing::ChildOptions BenchSetup::Options(std::vector<std::string> args, const std::string& output_path) const {
  testing::ChildOptions child;
  child.args = std::move(args);
  // Both folders were made by the constructor, so programs started with these options share one
  // settings folder and one runtime folder for the whole run.
  child.env = {"QUELBIX_SETTINGS_DIR=" + config_folder_.path(), "XDG_RUNTIME_DIR=" + runtime_folder_.path(),
               "LC_ALL=C"};
  child.output_path = output_path.empty() ? LogFile() : output_path;
  return child;
}

// The end of the child is noticed by polling and so up to about 20 ms late, which makes this unfit
// for timing; Runner::Time blocks in waitpid instead.
int RunToEnd(const std::string& program, const testing::ChildOptions& options) {
  testing::Child child(program, options);
  while (!child.Ended()) {
    CheckStop();  // the child is killed as it goes
    // 20,000,000 ns are 20 ms. A signal cuts the sleep short, which only brings the next CheckStop
    // forward.
    const struct timespec pause { 0, 20'000'000 };
    ::nanosleep(&pause, nullptr);
  }
  // Catches a stop signal that came after the loop's last check, so it isn't taken for an ordinary
  // end of the child.
  CheckStop();
  return child.Wait();
}

}  // namespace quelbix::bench
