// The strip benchmark, run by hand (scripts/bench). In one run, on the
// same freshly copied, page-cached 256 MiB file (text-like, then random):
//   quelbix FILE  |  rewrite_in_place FILE (unfiltered, 1 MiB blocks)  |
//   tr -cd '\11\12\15\40-\176' < FILE > OUT
// then a 100-byte strip against a do-nothing C program, and the peak memory
// (/usr/bin/time -f %M) of a 256 MiB and a 4 GiB strip. Prints medians and
// the ratios against their targets, and checks that quelbix, tr -cd and the
// scalar kernel give the same bytes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/rewrite_in_place.h"
#include "filter/char_table.h"
#include "filter/strip_dispatch.h"
#include "filter/strip_file.h"

extern char** environ;

namespace quelbix::bench {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr const char* kTrSet = "\\11\\12\\15\\40-\\176";

// The scratch files, removed on every way out: the end, Die, and SIGINT,
// SIGTERM or SIGHUP (unlink and rmdir are async-signal-safe).
constexpr int kMaxScratch = 12;
char g_scratch[kMaxScratch][4096];
int g_scratch_count = 0;  // files first, then folders innermost first

void RemoveScratch() {
  for (int i = 0; i < g_scratch_count; ++i)
    if (::unlink(g_scratch[i]) != 0) ::rmdir(g_scratch[i]);
}

extern "C" void OnStopSignal(int signal_number) {
  RemoveScratch();
  ::_exit(128 + signal_number);
}

void AddScratch(const std::string& path) {
  if (g_scratch_count < kMaxScratch && path.size() < sizeof g_scratch[0])
    std::memcpy(g_scratch[g_scratch_count++], path.c_str(), path.size() + 1);
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  RemoveScratch();
  std::exit(1);
}

[[noreturn]] void DieErrno(const std::string& what) { Die(what + ": " + std::strerror(errno)); }

struct Options {
  std::string quelbix, rewrite, nothing;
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

void Usage() {
  std::printf(
      "usage: quelbix_bench --quelbix PATH --rewrite PATH --nothing PATH [options]\n"
      "  --dir DIR          where the files go (default $TMPDIR or /tmp)\n"
      "  --runs N           timed runs per command and data set (default 11)\n"
      "  --startup-runs N   runs of the 100-byte start-up comparison (default 400)\n"
      "  --size-mib N       size of the big file (default 256)\n"
      "  --no-4g            skip the 4 GiB peak-memory run\n"
      "  --no-sync          do not fdatasync each fresh copy before its run\n"
      "  --sweep            also time the strip in-process per block size and kernel\n");
}

Options Parse(int argc, char** argv) {
  Options o;
  const char* tmp = std::getenv("TMPDIR");
  o.dir = tmp && *tmp ? tmp : "/tmp";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) Die("missing value after " + a);
      return argv[++i];
    };
    if (a == "--quelbix") o.quelbix = value();
    else if (a == "--rewrite") o.rewrite = value();
    else if (a == "--nothing") o.nothing = value();
    else if (a == "--tr") o.tr = value();
    else if (a == "--time") o.time = value();
    else if (a == "--dir") o.dir = value();
    else if (a == "--runs") o.runs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--startup-runs") o.startup_runs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--size-mib") o.size = std::max<std::size_t>(1, std::strtoull(value().c_str(), nullptr, 10)) * kMiB;
    else if (a == "--no-4g") o.big = false;
    else if (a == "--no-sync") o.sync = false;
    else if (a == "--sweep") o.sweep = true;
    else if (a == "--help") { Usage(); std::exit(0); }
    else Die("unknown argument " + a + " (see --help)");
  }
  if (o.quelbix.empty() || o.rewrite.empty() || o.nothing.empty()) {
    Usage();
    std::exit(2);
  }
  return o;
}

// --- files -----------------------------------------------------------------

int OpenOrDie(const std::string& path, int flags, mode_t mode = 0644) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  if (fd < 0) DieErrno("open " + path);
  return fd;
}

void WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) DieErrno("write");
    done += static_cast<std::size_t>(n);
  }
}

std::size_t ReadSome(int fd, std::uint8_t* data, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) DieErrno("read");
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void WriteFile(const std::string& path, const Bytes& content) {
  const int fd = OpenOrDie(path, O_WRONLY | O_CREAT | O_TRUNC);
  WriteAll(fd, content.data(), content.size(), 0);
  if (::fdatasync(fd) != 0) DieErrno("fdatasync " + path);
  ::close(fd);
}

std::uint64_t FileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) DieErrno("stat " + path);
  return static_cast<std::uint64_t>(info.st_size);
}

// Appends all of source to target's end (copy_file_range, in the kernel).
void AppendCopy(int source, int target, std::uint64_t size) {
  off_t in = 0;
  while (static_cast<std::uint64_t>(in) < size) {
    const ssize_t n = ::copy_file_range(source, &in, target, nullptr, size - static_cast<std::uint64_t>(in), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) DieErrno("copy_file_range");
  }
}

// A fresh copy of master at path, in the page cache and, unless --no-sync,
// written out so that no write-back of the copy runs during the timed run.
void FreshCopy(const std::string& master, const std::string& path, bool sync) {
  ::unlink(path.c_str());
  const int source = OpenOrDie(master, O_RDONLY);
  const int target = OpenOrDie(path, O_WRONLY | O_CREAT | O_TRUNC);
  AppendCopy(source, target, FileSize(master));
  if (sync && ::fdatasync(target) != 0) DieErrno("fdatasync " + path);
  ::close(source);
  ::close(target);
}

// Compares the file with the expected bytes, 1 MiB at a time.
bool FileEquals(const std::string& path, const std::function<std::size_t(std::uint64_t, std::uint8_t*, std::size_t)>& expected,
                std::uint64_t expected_size) {
  if (FileSize(path) != expected_size) return false;
  const int fd = OpenOrDie(path, O_RDONLY);
  Bytes got(kMiB), want(kMiB);
  bool same = true;
  for (std::uint64_t at = 0; at < expected_size && same;) {
    const std::size_t n = ReadSome(fd, got.data(), kMiB, static_cast<off_t>(at));
    const std::size_t m = expected(at, want.data(), n);
    same = n > 0 && m == n && std::memcmp(got.data(), want.data(), n) == 0;
    at += n;
  }
  ::close(fd);
  return same;
}

bool FileEquals(const std::string& path, const Bytes& expected) {
  return FileEquals(
      path,
      [&](std::uint64_t at, std::uint8_t* out, std::size_t n) {
        const std::size_t m = static_cast<std::size_t>(std::min<std::uint64_t>(n, expected.size() - at));
        std::memcpy(out, expected.data() + at, m);
        return m;
      },
      expected.size());
}

bool FilesEqual(const std::string& a, const std::string& b) {
  const std::uint64_t size = FileSize(b);
  const int fd = OpenOrDie(b, O_RDONLY);
  const bool same = FileEquals(
      a, [&](std::uint64_t at, std::uint8_t* out, std::size_t n) { return ReadSome(fd, out, n, static_cast<off_t>(at)); },
      size);
  ::close(fd);
  return same;
}

// --- processes ---------------------------------------------------------------

struct Command {
  std::vector<std::string> argv;
  std::string stdin_path;   // empty: inherited
  std::string stdout_path;  // empty: inherited
};

class Runner {
 public:
  explicit Runner(std::vector<std::string> env) : env_(std::move(env)) {}

  // Wall time from spawn to reaped exit, in seconds; dies unless status 0.
  double Time(const Command& command) const {
    std::vector<char*> argv;
    for (const auto& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env_) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!command.stdin_path.empty())
      posix_spawn_file_actions_addopen(&actions, 0, command.stdin_path.c_str(), O_RDONLY, 0);
    if (!command.stdout_path.empty())
      posix_spawn_file_actions_addopen(&actions, 1, command.stdout_path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    if (error != 0) {
      errno = error;
      DieErrno("spawn " + command.argv[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::string line;
      for (const auto& a : command.argv) line += a + " ";
      Die("command failed (status " + std::to_string(status) + "): " + line);
    }
    return seconds;
  }

 private:
  std::vector<std::string> env_;
};

// --- statistics and printing ----------------------------------------------------

struct Samples {
  std::vector<double> values;
  double Median() const {
    if (values.empty()) return 0;
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  double Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
  double Max() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

std::string Seconds(const Samples& s) {
  char text[96];
  std::snprintf(text, sizeof text, "%7.4f s (%.4f-%.4f)", s.Median(), s.Min(), s.Max());
  return text;
}

std::string Micros(const Samples& s) {
  char text[96];
  std::snprintf(text, sizeof text, "%7.0f us (min %.0f)", s.Median() * 1e6, s.Min() * 1e6);
  return text;
}

const char* Verdict(bool ok) { return ok ? "holds" : "MISSED"; }

std::string FsType(const std::string& dir) {
  struct statfs info {};
  if (::statfs(dir.c_str(), &info) != 0) return "?";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    case 0x794c7630: return "overlayfs";
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "fs 0x%lx", static_cast<unsigned long>(info.f_type));
      return text;
    }
  }
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "?";
}

// --- the benchmark ----------------------------------------------------------------

struct DataSet {
  std::string name;
  std::string master;
  Bytes expected;  // the default set's bytes of master, by the scalar kernel
};

Bytes StripScalar(const Bytes& content) {
  Bytes out(content.size());
  out.resize(StripBlockScalar(content.data(), content.size(), out.data(), DefaultSet()));
  return out;
}

class Bench {
 public:
  explicit Bench(Options options) : o_(std::move(options)), runner_({}) {
    char pattern[4096];
    std::snprintf(pattern, sizeof pattern, "%s/quelbix-bench.XXXXXX", o_.dir.c_str());
    if (!::mkdtemp(pattern)) DieErrno("mkdtemp in " + o_.dir);
    root_ = pattern;
    xdg_ = root_ + "/xdg-empty";
    runtime_ = root_ + "/runtime";
    if (::mkdir(xdg_.c_str(), 0755) != 0 || ::mkdir(runtime_.c_str(), 0700) != 0) DieErrno("mkdir");
    runner_ = Runner({"PATH=/usr/bin:/bin", "LC_ALL=C", "XDG_CONFIG_DIRS=" + xdg_,
                      "XDG_RUNTIME_DIR=" + runtime_});
    work_ = root_ + "/work.dat";
    out_ = root_ + "/tr.out";
    for (const char* name : {"/work.dat", "/tr.out", "/small.dat", "/big.dat", "/text.master",
                             "/random.master", "/memory.txt", "/runtime/TovraniMutex", "/runtime",
                             "/xdg-empty", ""})
      AddScratch(root_ + name);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
  }

  ~Bench() { Cleanup(); }

  void Cleanup() { RemoveScratch(); }

  int Run() {
    PrintHeader();
    MakeData();
    CompareBig();
    if (o_.sweep) Sweep();
    Startup();
    Memory();
    return Summary();
  }

 private:
  void PrintHeader() {
    struct utsname u {};
    ::uname(&u);
    std::printf("quelbix benchmark\n");
    std::printf("  cpu: %s, %ld cpus; kernel %s\n", CpuModel().c_str(), ::sysconf(_SC_NPROCESSORS_ONLN), u.release);
    std::printf("  files in %s (%s); %d timed runs each; every copy %s\n", root_.c_str(),
                FsType(root_).c_str(), o_.runs,
                o_.sync ? "fresh, page-cached and written out (fdatasync) before its run"
                        : "fresh and page-cached (not synced)");
    std::printf("  quelbix: %s (kernel %s, block %zu KiB)\n", o_.quelbix.c_str(),
                std::string(ActiveKernel().name).c_str(), StripOptions{}.block_size >> 10);
    std::printf("  XDG_CONFIG_DIRS=%s (empty: default set), XDG_RUNTIME_DIR=%s\n\n", xdg_.c_str(),
                runtime_.c_str());
    std::fflush(stdout);
  }

  void MakeData() {
    Bytes text(o_.size), random(o_.size);
    FillText(text.data(), text.size(), 1);
    FillRandom(random.data(), random.size(), 2);
    sets_.push_back({"text-like", root_ + "/text.master", StripScalar(text)});
    sets_.push_back({"random", root_ + "/random.master", StripScalar(random)});
    WriteFile(sets_[0].master, text);
    WriteFile(sets_[1].master, random);
    for (const DataSet& s : sets_)
      std::printf("  %-9s %zu MiB: the default set keeps %.1f%%\n", s.name.c_str(), o_.size / kMiB,
                  100.0 * static_cast<double>(s.expected.size()) / static_cast<double>(o_.size));
    std::printf("\n");
  }

  Command Quelbix(const std::string& file) const { return {{o_.quelbix, file}, "", ""}; }
  Command Rewrite(const std::string& file, std::size_t block = kMiB) const {
    return {{o_.rewrite, file, std::to_string(block)}, "", ""};
  }
  Command Tr(const std::string& file) const { return {{o_.tr, "-cd", kTrSet}, file, out_}; }

  void CompareBig() {
    std::printf("== %zu MiB file, page-cached: wall time, median (min-max) of %d runs\n", o_.size / kMiB, o_.runs);
    std::fflush(stdout);
    for (DataSet& s : sets_) {
      Results& r = results_[s.name];
      for (int run = 0; run < o_.runs; ++run) {
        // Rotate the order so that no command always runs first.
        for (int k = 0; k < 3; ++k) {
          const int which = (run + k) % 3;
          FreshCopy(s.master, work_, o_.sync);
          if (which == 0) {
            r.strip.values.push_back(runner_.Time(Quelbix(work_)));
            if (!FileEquals(work_, s.expected)) r.quelbix_ok = false;
          } else if (which == 1) {
            r.rewrite.values.push_back(runner_.Time(Rewrite(work_)));
            if (!FilesEqual(work_, s.master)) r.rewrite_ok = false;
          } else {
            ::unlink(out_.c_str());
            r.tr.values.push_back(runner_.Time(Tr(work_)));
            if (!FileEquals(out_, s.expected)) r.tr_ok = false;
          }
        }
      }
      // What the cut at the end costs alone: ftruncate of a fresh copy to the
      // kept length (the rewrite has no cut).
      for (int run = 0; run < o_.runs; ++run) {
        FreshCopy(s.master, work_, o_.sync);
        const int fd = OpenOrDie(work_, O_RDWR);
        const Clock::time_point start = Clock::now();
        if (::ftruncate(fd, static_cast<off_t>(s.expected.size())) != 0) DieErrno("ftruncate");
        r.cut.values.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        ::close(fd);
      }
      // Directly: quelbix's result against tr's output, same input.
      FreshCopy(s.master, work_, o_.sync);
      ::unlink(out_.c_str());
      runner_.Time(Tr(work_));
      runner_.Time(Quelbix(work_));
      r.identical = FilesEqual(work_, out_);
      ::unlink(work_.c_str());
      ::unlink(out_.c_str());
    }
    std::printf("%-44s %-28s %-28s\n", "", sets_[0].name.c_str(), sets_[1].name.c_str());
    const auto row = [&](const char* label, Samples Results::*field) {
      std::printf("%-44s %-28s %-28s\n", label, Seconds(results_[sets_[0].name].*field).c_str(),
                  Seconds(results_[sets_[1].name].*field).c_str());
    };
    row("quelbix FILE", &Results::strip);
    row("rewrite in place, unfiltered (1 MiB blocks)", &Results::rewrite);
    row("tr -cd '\\11\\12\\15\\40-\\176' < FILE > OUT", &Results::tr);
    row("(the cut alone: ftruncate to the kept length)", &Results::cut);
    const auto ratio = [&](const char* label, auto f, const char* target) {
      std::printf("%-44s", label);
      for (const DataSet& s : sets_) {
        char cell[64];
        std::snprintf(cell, sizeof cell, "%.2f", f(results_[s.name]));
        std::printf(" %-28s", cell);
      }
      std::printf(" %s%s\n", target[0] == '(' ? "" : "target ", target);
    };
    ratio("strip / rewrite", [](const Results& r) { return r.strip.Median() / r.rewrite.Median(); }, "<= 1.25");
    ratio("(strip - cut) / rewrite", [](const Results& r) { return (r.strip.Median() - r.cut.Median()) / r.rewrite.Median(); }, "(what the pass costs)");
    ratio("tr -cd / rewrite", [](const Results& r) { return r.tr.Median() / r.rewrite.Median(); }, "(bound of tr / strip)");
    ratio("tr -cd / strip", [](const Results& r) { return r.tr.Median() / r.strip.Median(); }, ">= 12");
    std::printf("%-44s", "throughput of the strip");
    for (const DataSet& s : sets_) {
      char cell[64];
      std::snprintf(cell, sizeof cell, "%.2f GB/s", static_cast<double>(o_.size) / results_[s.name].strip.Median() / 1e9);
      std::printf(" %-28s", cell);
    }
    std::printf("\n");
    for (const DataSet& s : sets_) {
      const Results& r = results_[s.name];
      std::printf("%s: quelbix = scalar kernel: %s; tr -cd = scalar kernel: %s; quelbix = tr -cd "
                  "(cmp of the two outputs): %s; rewrite left the file unchanged: %s\n",
                  s.name.c_str(), r.quelbix_ok ? "yes" : "NO", r.tr_ok ? "yes" : "NO",
                  r.identical ? "yes" : "NO", r.rewrite_ok ? "yes" : "NO");
    }
    std::printf("\n");
    std::fflush(stdout);
  }

  // In-process, so that no process start is counted: StripFile with the
  // dispatched kernel against the rewrite loop (rewrite_in_place.h), both at
  // each block size, alternating; then every kernel at the default block.
  double TimeStrip(const DataSet& s, std::size_t block, StripKernel kernel) {
    FreshCopy(s.master, work_, o_.sync);
    StripOptions options;
    options.block_size = block;
    options.kernel = kernel;
    const Clock::time_point start = Clock::now();
    const StripOutcome outcome = StripFile(work_.c_str(), DefaultSet(), options);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (outcome.status != StripStatus::kStripped) Die("strip failed: " + outcome.message);
    if (!FileEquals(work_, s.expected)) Die("sweep: wrong result at block " + std::to_string(block));
    return seconds;
  }

  double TimeRewrite(const DataSet& s, std::size_t block) {
    FreshCopy(s.master, work_, o_.sync);
    const Clock::time_point start = Clock::now();
    if (const int error = RewriteInPlace(work_.c_str(), block)) {
      errno = error;
      DieErrno("rewrite");
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  void Sweep() {
    const int runs = o_.runs;
    std::printf("== sweep, in-process (no process start): median of %d runs, ms for %zu MiB\n", runs,
                o_.size / kMiB);
    std::printf("%-10s", "block");
    for (const DataSet& s : sets_)
      std::printf(" %13s %13s %7s", ("strip " + s.name.substr(0, 6)).c_str(),
                  ("rewrite " + s.name.substr(0, 6)).c_str(), "ratio");
    std::printf("\n");
    const StripKernel active = ActiveKernel().kernel;
    for (std::size_t block : {std::size_t{64} << 10, std::size_t{128} << 10, std::size_t{256} << 10,
                              std::size_t{512} << 10, kMiB, 2 * kMiB, 4 * kMiB}) {
      std::printf("%6zu KiB", block >> 10);
      for (const DataSet& s : sets_) {
        Samples strip, rewrite;
        for (int run = 0; run < runs; ++run) {
          strip.values.push_back(TimeStrip(s, block, active));
          rewrite.values.push_back(TimeRewrite(s, block));
        }
        std::printf(" %13.1f %13.1f %7.2f", strip.Median() * 1e3, rewrite.Median() * 1e3,
                    strip.Median() / rewrite.Median());
        std::fflush(stdout);
      }
      std::printf("\n");
    }
    std::printf("\nper kernel at the default block (%zu KiB), ms:\n", StripOptions{}.block_size >> 10);
    for (const KernelInfo& k : SupportedKernels()) {
      std::printf("  %-12s", std::string(k.name).c_str());
      for (const DataSet& s : sets_) {
        Samples t;
        for (int run = 0; run < runs; ++run) t.values.push_back(TimeStrip(s, StripOptions{}.block_size, k.kernel));
        std::printf("  %s %7.1f", s.name.c_str(), t.Median() * 1e3);
        std::fflush(stdout);
      }
      std::printf("\n");
    }
    ::unlink(work_.c_str());
    std::printf("\n");
  }

  void Startup() {
    // 100 bytes of text with bytes the default set drops, put back before
    // every run so that each run strips for real.
    Bytes small = Text(100, 9);
    small[17] = 0xc3;
    small[18] = 0xa9;
    small[60] = 0x07;
    const Bytes expected = StripScalar(small);
    const std::string path = root_ + "/small.dat";
    WriteFile(path, small);
    const Command strip = Quelbix(path);
    const Command nothing{{o_.nothing}, "", ""};
    const Command version{{o_.quelbix, "--version"}, "/dev/null", "/dev/null"};
    const int fd = OpenOrDie(path, O_RDWR);
    const auto restore = [&] {
      WriteAll(fd, small.data(), small.size(), 0);
      if (::ftruncate(fd, static_cast<off_t>(small.size())) != 0) DieErrno("ftruncate");
    };
    for (int warm = 0; warm < 20; ++warm) {
      restore();
      runner_.Time(strip);
      runner_.Time(nothing);
    }
    for (int run = 0; run < o_.startup_runs; ++run) {
      restore();
      // Alternate which goes first.
      if (run % 2) {
        startup_strip_.values.push_back(runner_.Time(strip));
        startup_nothing_.values.push_back(runner_.Time(nothing));
      } else {
        startup_nothing_.values.push_back(runner_.Time(nothing));
        startup_strip_.values.push_back(runner_.Time(strip));
      }
      if (run % 4 == 0) startup_version_.values.push_back(runner_.Time(version));
    }
    ::close(fd);
    startup_ok_ = FileEquals(path, expected);
    std::printf("== start-up: 100-byte file, wall time spawn to exit, median of %d runs\n", o_.startup_runs);
    std::printf("%-44s %s\n", "quelbix FILE (100 bytes, 3 of them dropped)", Micros(startup_strip_).c_str());
    std::printf("%-44s %s\n", "do-nothing C program", Micros(startup_nothing_).c_str());
    std::printf("%-44s %s\n", "quelbix --version (no lock, no settings)", Micros(startup_version_).c_str());
    std::printf("%-44s %.2f   target <= 1.5; result correct: %s\n\n", "strip / do-nothing",
                startup_strip_.Median() / startup_nothing_.Median(), startup_ok_ ? "yes" : "NO");
    std::fflush(stdout);
  }

  // Peak resident memory in KiB, as /usr/bin/time -f %M reports it.
  long PeakKiB(const std::vector<std::string>& argv, double* seconds) {
    const std::string report = root_ + "/memory.txt";
    Command c;
    c.argv = {o_.time, "-f", "%M", "-o", report};
    c.argv.insert(c.argv.end(), argv.begin(), argv.end());
    *seconds = runner_.Time(c);
    std::ifstream in(report);
    std::string line, last;
    while (std::getline(in, line))
      if (!line.empty()) last = line;
    ::unlink(report.c_str());
    return std::atol(last.c_str());
  }

  void Memory() {
    std::printf("== peak memory, /usr/bin/time -f %%M (maximum resident set)\n");
    double seconds = 0;
    const long nothing = PeakKiB({o_.nothing}, &seconds);
    std::printf("%-44s %6ld KiB\n", "do-nothing C program", nothing);
    FreshCopy(sets_[0].master, work_, o_.sync);
    peak_256_ = PeakKiB({o_.quelbix, work_}, &seconds);
    const bool ok256 = FileEquals(work_, sets_[0].expected);
    ::unlink(work_.c_str());
    std::printf("%-44s %6ld KiB = %.2f MiB  (%.3f s, result correct: %s)\n",
                ("quelbix, " + std::to_string(o_.size / kMiB) + " MiB text-like").c_str(), peak_256_,
                peak_256_ / 1024.0, seconds, ok256 ? "yes" : "NO");
    memory_ok_ = ok256;
    if (o_.big) {
      Big();
    } else {
      std::printf("%-44s skipped (--no-4g)\n", "quelbix, 4 GiB");
    }
    std::printf("%-44s target <= 8 MiB for both\n\n", "");
    std::fflush(stdout);
  }

  // 16 copies of the text-like master plus 4097 bytes: past 4 GiB, real data.
  void Big() {
    const std::uint64_t master_size = FileSize(sets_[0].master);
    const std::uint64_t copies = (std::uint64_t{4} << 30) / master_size;
    const Bytes tail = Text(4097, 3);
    const std::uint64_t size = copies * master_size + tail.size();
    struct statvfs fs {};
    if (::statvfs(root_.c_str(), &fs) != 0) DieErrno("statvfs");
    const std::uint64_t free_bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    if (free_bytes < size + (std::uint64_t{1} << 30)) {
      std::printf("%-44s skipped: %.1f GiB free in %s, need %.1f GiB\n", "quelbix, 4 GiB",
                  static_cast<double>(free_bytes) / (1 << 30), root_.c_str(),
                  static_cast<double>(size + (std::uint64_t{1} << 30)) / (1 << 30));
      return;
    }
    const std::string path = root_ + "/big.dat";
    {
      const int source = OpenOrDie(sets_[0].master, O_RDONLY);
      const int target = OpenOrDie(path, O_WRONLY | O_CREAT | O_TRUNC);
      for (std::uint64_t c = 0; c < copies; ++c) AppendCopy(source, target, master_size);
      WriteAll(target, tail.data(), tail.size(), static_cast<off_t>(copies * master_size));
      if (o_.sync && ::fdatasync(target) != 0) DieErrno("fdatasync");
      ::close(source);
      ::close(target);
    }
    double seconds = 0;
    peak_4g_ = PeakKiB({o_.quelbix, path}, &seconds);
    const Bytes& unit = sets_[0].expected;
    const Bytes tail_kept = StripScalar(tail);
    const std::uint64_t expected_size = copies * unit.size() + tail_kept.size();
    const bool ok = FileEquals(
        path,
        [&](std::uint64_t at, std::uint8_t* out, std::size_t n) {
          std::size_t done = 0;
          while (done < n && at + done < expected_size) {
            const std::uint64_t p = at + done;
            const std::uint64_t body = copies * unit.size();
            const std::uint8_t* from;
            std::size_t avail;
            if (p < body) {
              from = unit.data() + p % unit.size();
              avail = unit.size() - static_cast<std::size_t>(p % unit.size());
            } else {
              from = tail_kept.data() + (p - body);
              avail = tail_kept.size() - static_cast<std::size_t>(p - body);
            }
            const std::size_t m = std::min(avail, n - done);
            std::memcpy(out + done, from, m);
            done += m;
          }
          return done;
        },
        expected_size);
    ::unlink(path.c_str());
    memory_ok_ = memory_ok_ && ok;
    big_done_ = true;
    char label[96];
    std::snprintf(label, sizeof label, "quelbix, %.2f GiB text-like (4 GiB + 4097 B)",
                  static_cast<double>(size) / (1 << 30));
    std::printf("%-44s %6ld KiB = %.2f MiB  (%.3f s, %.2f GB/s, result correct: %s)\n", label, peak_4g_,
                peak_4g_ / 1024.0, seconds, static_cast<double>(size) / seconds / 1e9, ok ? "yes" : "NO");
  }

  int Summary() {
    std::printf("== targets\n");
    for (const DataSet& s : sets_) {
      const Results& r = results_[s.name];
      const double a = r.strip.Median() / r.rewrite.Median();
      const double b = r.tr.Median() / r.strip.Median();
      std::printf("  strip / rewrite, %-9s = %5.2f  <= 1.25  %s\n", s.name.c_str(), a, Verdict(a <= 1.25));
      std::printf("  tr -cd / strip,  %-9s = %5.2f  >= 12    %s\n", s.name.c_str(), b, Verdict(b >= 12));
    }
    const double st = startup_strip_.Median() / startup_nothing_.Median();
    std::printf("  100-byte strip / do-nothing C = %5.2f  <= 1.5   %s\n", st, Verdict(st <= 1.5));
    std::printf("  peak memory, %zu MiB = %.2f MiB  <= 8 MiB  %s\n", o_.size / kMiB, peak_256_ / 1024.0,
                Verdict(peak_256_ <= 8192));
    if (big_done_)
      std::printf("  peak memory, 4 GiB   = %.2f MiB  <= 8 MiB  %s\n", peak_4g_ / 1024.0, Verdict(peak_4g_ <= 8192));
    else
      std::printf("  peak memory, 4 GiB   not measured\n");
    bool identical = startup_ok_ && memory_ok_;
    for (const DataSet& s : sets_) {
      const Results& r = results_[s.name];
      identical = identical && r.quelbix_ok && r.tr_ok && r.identical;
    }
    std::printf("  byte-identical results (quelbix = tr -cd = scalar kernel): %s\n", identical ? "yes" : "NO");
    // Only wrong bytes fail the run; a missed target is reported above.
    return identical ? 0 : 1;
  }

  struct Results {
    Samples strip, rewrite, tr, cut;
    bool quelbix_ok = true, tr_ok = true, identical = false, rewrite_ok = true;
  };

  Options o_;
  Runner runner_;
  std::string root_, xdg_, runtime_, work_, out_;
  std::vector<DataSet> sets_;
  std::map<std::string, Results> results_;
  Samples startup_strip_, startup_nothing_, startup_version_;
  bool startup_ok_ = false, memory_ok_ = false, big_done_ = false;
  long peak_256_ = 0, peak_4g_ = 0;
};

}  // namespace
}  // namespace quelbix::bench

int main(int argc, char** argv) {
  quelbix::bench::Bench bench(quelbix::bench::Parse(argc, argv));
  return bench.Run();
}
