// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Real faults on the real program: injected system call errors, a full file
// system, a file-size limit, a bad disk block, stop signals mid-pass. Whatever
// happens, the file's allowed bytes stay those of the original, in order, and
// the run says where everything lies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/stop_signals.h"
#include "settings/char_table.h"
#include "tests/support/child_process.h"
#include "tests/support/program_sandbox.h"
#include "tests/support/reported_layout.h"
#include "tests/support/scratch_mounts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_like.h"

namespace quelbix {
namespace {

using testing::AllocatedBytes;
using testing::Bytes;
using testing::Child;
using testing::ChildOptions;
using testing::CountInFile;
using testing::Filtered;
using testing::LoopMount;
using testing::OnlyChildOf;
using testing::ReadFile;
using testing::ScopedMount;
using testing::Write;
using testing::WriteFile;

constexpr std::size_t kBlock = 256 << 10;

// The allowed bytes of a file of any size, reading only its data: holes are
// zeros, which the default set drops.
Bytes AllowedBytesOfSparse(const std::string& path) {
  const CharTable table = DefaultSet();
  Bytes allowed;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  Bytes buffer(1 << 20);
  off_t at = 0;
  for (;;) {
    const off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data < 0) break;
    const off_t hole = ::lseek(fd, data, SEEK_HOLE);
    for (off_t pos = data; pos < hole;) {
      const ssize_t n = ::pread(fd, buffer.data(), std::min<off_t>(hole - pos, 1 << 20), pos);
      if (n <= 0) throw std::runtime_error("cannot read " + path);
      for (ssize_t i = 0; i < n; ++i)
        if (table[buffer[static_cast<std::size_t>(i)]] != 0) allowed.push_back(buffer[static_cast<std::size_t>(i)]);
      pos += n;
    }
    at = hole;
  }
  ::close(fd);
  return allowed;
}

class StripFaultTest : public testing::ProgramSandbox {
 protected:
  void SetUp() override {
    // SIGQUIT must not leave core files behind.
    const struct rlimit no_core { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &no_core);
  }

  ChildOptions Options(std::vector<std::string> args, std::vector<std::string> env = {}) const {
    // LeakSanitizer cannot run under ptrace.
    env.insert(env.begin(), "ASAN_OPTIONS=detect_leaks=0");
    return ProgramSandbox::Options(std::move(args), env);
  }
  std::string Log() const { return OutputPath(); }
  std::string StraceLog() const { return dir_ / "strace.log"; }
  static std::string Quelbix() { return Program(); }

  // strace, counting only the calls on file, then the program on file.
  std::vector<std::string> Strace(const std::string& file, std::vector<std::string> filters,
                                  const std::string& log = {}) const {
    // -f: the pass reads on a second thread.
    std::vector<std::string> args = {"-f", "-qq", "-o", log.empty() ? StraceLog() : log, "-P", file};
    args.insert(args.end(), filters.begin(), filters.end());
    args.push_back(Quelbix());
    args.push_back(file);
    return args;
  }
  int Run(const std::string& program, std::vector<std::string> args) {
    return Child(program, Options(std::move(args))).Wait();
  }
  // Waits until the strace log of a run holds count lines with needle, then
  // gives the pid of the program it traces (0 when that never happens).
  pid_t TracedOnceLogged(const Child& strace, const std::string& needle, int count) const {
    if (!testing::PollUntil([&] { return CountInFile(StraceLog(), needle) >= count; })) return 0;
    return OnlyChildOf(strace.pid());
  }

  FileLayout ReportedLayout() const {
    const std::optional<FileLayout> layout = testing::ParseReportedLayout(Output());
    if (!layout) ADD_FAILURE() << "no layout in: " << Output();
    return layout.value_or(FileLayout{});
  }

  // A plain rerun finishes the job.
  void ExpectRerunFinishes(const std::string& path, const Bytes& original) {
    std::filesystem::remove(Log());
    EXPECT_EQ(Run(Quelbix(), {path}), 0) << Output();
    EXPECT_EQ(ReadFile(path), Filtered(original, DefaultSet()));
  }
};

struct InjectedFault {
  const char* name;
  std::vector<std::string> filters;
  GapState gap;
  const char* said;
  bool record_kept = false;  // the file cannot be put in order: its record covers it
  std::vector<std::string> env = {};
  friend void PrintTo(const InjectedFault& c, std::ostream* os) { *os << c.name; }
};

class InjectedFaultTest : public StripFaultTest, public ::testing::WithParamInterface<InjectedFault> {};

TEST_P(InjectedFaultTest, KeepsTheAllowedBytesAndSaysWhereTheyAre) {
  const InjectedFault& c = GetParam();
  const std::string path = dir_ / "file";
  const Bytes original = testing::TextWithDrops(8 * kBlock + 1000, 31);
  WriteFile(path, original);

  EXPECT_EQ(Child("/usr/bin/strace", Options(Strace(path, c.filters), c.env)).Wait(), 1) << Output();
  EXPECT_NE(Output().find(c.said), std::string::npos) << Output();
  if (c.record_kept) {
    // The file is left as it is, with the record that says so.
    EXPECT_NE(Output().find("a progress record lets the next run finish exactly"), std::string::npos) << Output();
  } else {
    const FileLayout layout = ReportedLayout();
    EXPECT_EQ(layout.gap, c.gap) << Output();
    testing::ExpectFileHoldsLayout(original, ReadFile(path), layout, DefaultSet());
  }
  ExpectRerunFinishes(path, original);
}

INSTANTIATE_TEST_SUITE_P(
    Strace, InjectedFaultTest,
    ::testing::Values(InjectedFault{"write_no_space_once",
                                    {"-e", "trace=pwrite64", "-e", "inject=pwrite64:error=ENOSPC:when=3"},
                                    GapState::kClosed,
                                    "write failed: No space left on device"},
                      InjectedFault{"write_no_space_from_then_on",
                                    {"-e", "trace=pwrite64", "-e", "inject=pwrite64:error=ENOSPC:when=3+"},
                                    GapState::kFilled,
                                    "write failed: No space left on device"},
                      InjectedFault{"write_too_large_from_then_on",
                                    {"-e", "trace=pwrite64", "-e", "inject=pwrite64:error=EFBIG:when=2+"},
                                    GapState::kFilled,
                                    "write failed: File too large"},
                      // strace counts each thread's calls apart: one failed read needs
                      // one reading thread.
                      InjectedFault{"read_error_once",
                                    {"-e", "trace=pread64", "-e", "inject=pread64:error=EIO:when=4"},
                                    GapState::kClosed,
                                    "read failed: Input/output error",
                                    false,
                                    {"QUELBIX_READ_AHEAD=0"}},
                      // The reader's fourth read fails, and so does the repair's.
                      InjectedFault{"read_error_once_reading_ahead",
                                    {"-e", "trace=pread64", "-e", "inject=pread64:error=EIO:when=4"},
                                    GapState::kFilled,
                                    "putting the file back together stopped when read failed"},
                      InjectedFault{"read_error_from_then_on",
                                    {"-e", "trace=pread64", "-e", "inject=pread64:error=EIO:when=4+"},
                                    GapState::kFilled,
                                    "read failed: Input/output error"},
                      // The first ftruncate makes the copy areas; the cuts after it fail.
                      InjectedFault{"truncate_error",
                                    {"-e", "trace=ftruncate", "-e", "inject=ftruncate:error=EIO:when=2+"},
                                    GapState::kFilled,
                                    "truncate failed: Input/output error",
                                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure before the first kept byte is written, after the file grew by
// its copy areas and got its first record: "not changed" is said only of a
// file that has neither, and a file that keeps them says so.
TEST_F(StripFaultTest, AFailureBeforeAnyWriteSaysWhatTheFileKeeps) {
  const struct {
    const char* inject;
    const char* said;
  } cases[] = {
      {"inject=fsetxattr:error=ENOSPC:when=2", "the disk has no room for the progress record"},
      {"inject=fsetxattr:error=EIO:when=2", "could not save the progress record on the file: Input/output error"},
      {"inject=ftruncate:error=EIO", "truncate failed: Input/output error"},
      {"inject=copy_file_range:error=ENOSPC", "could not copy the bytes about to be overwritten"},
  };
  const std::string path = dir_ / "file";
  const Bytes original = testing::TextWithDrops(8 * kBlock + 1000, 31);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inject);
    std::filesystem::remove(path);
    std::filesystem::remove(Log());
    WriteFile(path, original);
    EXPECT_EQ(Child("/usr/bin/strace", Options(Strace(path, {"-e", c.inject}))).Wait(), 1) << Output();
    EXPECT_NE(Output().find(c.said), std::string::npos) << Output();
    const bool keeps = std::filesystem::file_size(path) != original.size() ||
                       ::getxattr(path.c_str(), "user.quelbix.strip", nullptr, 0) >= 0;
    const Bytes left = ReadFile(path);
    ASSERT_GE(left.size(), original.size());
    EXPECT_TRUE(std::equal(original.begin(), original.end(), left.begin())) << "a byte of the original changed";
    if (keeps) {
      EXPECT_NE(Output().find("no byte of the original was changed, but the file keeps a progress record"),
                std::string::npos)
          << Output();
    } else {
      EXPECT_NE(Output().find("; the file was not changed"), std::string::npos) << Output();
    }
    ExpectRerunFinishes(path, original);
  }
}

// A sparse file whose kept bytes would fill a hole, on a full file system:
// the free space is checked first, so the run refuses with nothing changed.
TEST_F(StripFaultTest, AFullFileSystemRefusesBeforeChangingAnything) {
  const std::string mount_point = dir_ / "small";
  const ScopedMount tmpfs(mount_point, "tmpfs", "size=3m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::string path = mount_point + "/file";
  Write(path, Bytes(104448, 'A'), 0);
  Write(path, Bytes(1 << 20, 'B'), 104448 + (1 << 20));
  const Bytes original = ReadFile(path);
  const std::uint64_t allocated = AllocatedBytes(path);
  {
    std::ofstream fill(mount_point + "/fill", std::ios::binary);
    const std::string chunk(4096, 'x');
    while (fill.write(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
    }
  }

  EXPECT_EQ(Run(Quelbix(), {path}), 1) << Output();
  EXPECT_NE(Output().find("not enough free space for the holes the kept bytes may fill"), std::string::npos)
      << Output();
  EXPECT_NE(Output().find("the file was not changed"), std::string::npos) << Output();
  EXPECT_EQ(ReadFile(path), original);
  EXPECT_EQ(AllocatedBytes(path), allocated) << "what was reserved is given back";

  std::filesystem::remove(mount_point + "/fill");
  ExpectRerunFinishes(path, original);
}

// A table that keeps NUL, so that holes are kept bytes and a gap cannot be
// punched away.
CharTable NulAllowed() {
  CharTable table = DefaultSet();
  table[0] = 1;
  return table;
}

// Fills the file system of folder to the last block.
void FillUp(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const std::vector<char> chunk(1 << 16, 'x');
  while (::write(fd, chunk.data(), chunk.size()) > 0) {
  }
  for (std::size_t size = 4096; size > 0; size /= 2)
    while (::write(fd, chunk.data(), size) > 0) {
    }
  ::fsync(fd);
  ::close(fd);
}

std::uint64_t FreeBytes(const std::string& folder) {
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// A log that filled the disk is the file a user strips to get the space
// back: the copies shrink to the space there is, down to those the record
// holds itself. With no block left, the record may not fit either: then
// the run refuses, and the file is as it was.
TEST_F(StripFaultTest, ANearlyFullDiskStillStripsExactly) {
  for (const std::uint64_t left : {std::uint64_t{1} << 20, std::uint64_t{0}}) {
    SCOPED_TRACE(std::to_string(left) + " bytes left free");
    LoopMount ext4(dir_ / "ext4.img", dir_ / "ext4", "/usr/sbin/mkfs.ext4", {"-q", "-F", "-m", "0"}, 64 << 20);
    ASSERT_TRUE(ext4.mounted());
    // Where the attribute finds no room, root's state folder, of this test.
    const ScopedMount var_lib("/var/lib", "tmpfs", "size=4m");
    ASSERT_TRUE(var_lib.mounted()) << var_lib.error();
    const std::string disk = dir_ / "ext4";
    const std::string path = disk + "/log";
    const std::uint64_t free_bytes = FreeBytes(disk);
    ASSERT_GT(free_bytes, left + (8 << 20));
    const Bytes original = testing::LettersDropping(free_bytes - left - (64 << 10), 25, 7);
    WriteFile(path, original);
    if (left == 0) FillUp(disk + "/fill");
    std::filesystem::remove(Log());
    const int status = Run(Quelbix(), {path});
    if (left > 0 || status == 0) {
      EXPECT_EQ(status, 0) << Output();
      EXPECT_TRUE(ReadFile(path) == Filtered(original, DefaultSet())) << "not the stripped original";
    } else {
      EXPECT_EQ(status, 1) << Output();
      EXPECT_NE(Output().find("the disk has no room for the progress record"), std::string::npos) << Output();
      EXPECT_NE(Output().find("the file was not changed"), std::string::npos) << Output();
      EXPECT_TRUE(ReadFile(path) == original) << "the file was changed";
    }
    EXPECT_LT(::getxattr(path.c_str(), "user.quelbix.strip", nullptr, 0), 0) << "a record was left";
  }
}

struct LimitCase {
  const char* name;
  bool nul_allowed;
  friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class FileSizeLimitTest : public StripFaultTest, public ::testing::WithParamInterface<LimitCase> {};

// Past the size limit no write may reach, so a file larger than it is
// refused before anything changes, whatever the table.
TEST_P(FileSizeLimitTest, RefusesAFileLargerThanTheLimitUnchanged) {
  const CharTable table = GetParam().nul_allowed ? NulAllowed() : DefaultSet();
  SaveSettings(table);
  const std::string path = dir_ / "file";
  Bytes original(512 << 10, 0);
  original.resize(2 << 20, 'A');
  original[1 << 20] = 0x80;
  WriteFile(path, original);
  EXPECT_EQ(Run("/bin/bash", {"-c", "ulimit -f 1024 && exec \"$0\" \"$1\"", Quelbix(), path}), 1) << Output();
  EXPECT_NE(Output().find("larger than the file-size limit"), std::string::npos) << Output();
  EXPECT_NE(Output().find("the file was not changed"), std::string::npos) << Output();
  EXPECT_EQ(ReadFile(path), original);

  std::filesystem::remove(Log());
  EXPECT_EQ(Run("/bin/bash", {"-c", "ulimit -f 4096 && exec \"$0\" \"$1\"", Quelbix(), path}), 0) << Output();
  EXPECT_EQ(ReadFile(path), Filtered(original, table));
}

INSTANTIATE_TEST_SUITE_P(Tables, FileSizeLimitTest,
                         ::testing::Values(LimitCase{"nul_dropped", false}, LimitCase{"nul_allowed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A read that a stuck network file system keeps interrupting: Ctrl-C ends
// the pass's read, and a second one the repair's.
TEST_F(StripFaultTest, InterruptsEndReadsThatKeepFailingWithEintr) {
  const std::string path = dir_ / "file";
  const Bytes original = testing::TextWithDrops(8 * kBlock, 40);
  WriteFile(path, original);
  Child strace("/usr/bin/strace",
               Options(Strace(path, {"-e", "trace=pread64", "-e", "inject=pread64:error=EINTR:when=3+"})));
  const pid_t quelbix = TracedOnceLogged(strace, "EINTR", 100);
  ASSERT_GT(quelbix, 0);
  ::kill(quelbix, SIGINT);
  // Handled before the second is sent, which would otherwise merge with it.
  ASSERT_TRUE(testing::PollUntil([&] { return CountInFile(StraceLog(), "--- SIGINT") >= 1; }));
  const int before = CountInFile(StraceLog(), "EINTR");
  ASSERT_TRUE(testing::PollUntil([&] { return CountInFile(StraceLog(), "EINTR") >= before + 100; }));
  EXPECT_FALSE(strace.Ended()) << "the repair waits for its read";
  ::kill(quelbix, SIGINT);
  EXPECT_EQ(strace.Wait(), 128 + SIGINT) << Output();
  EXPECT_EQ(ReportedLayout().gap, GapState::kFilled) << Output();
  EXPECT_NE(Output().find("interrupted by signal 2"), std::string::npos) << Output();
  testing::ExpectFileHoldsLayout(original, ReadFile(path), ReportedLayout(), DefaultSet());
  ExpectRerunFinishes(path, original);
}

// The length cannot be read again after a failed write: nothing is cut to a
// length that was guessed, the gap is filled and the rest stays.
// The length cannot be read again before the cut: nothing is cut, and the
// record still covers what the file holds.
TEST_F(StripFaultTest, AFailedFstatBeforeTheCutCutsNothing) {
  const std::string path = dir_ / "file";
  const Bytes original = testing::TextWithDrops(8 * kBlock + 1000, 41);
  WriteFile(path, original);
  EXPECT_EQ(Run("/usr/bin/strace",
                Strace(path, {"-e", "trace=pwrite64,newfstatat,fstat", "-e", "inject=pwrite64:error=EIO:when=3+", "-e",
                              "inject=newfstatat,fstat:error=ESTALE:when=4+"})),
            1)
      << Output();
  EXPECT_NE(Output().find("fstat failed: Stale file handle"), std::string::npos) << Output();
  EXPECT_GE(ReadFile(path).size(), original.size()) << "nothing was cut";
  ExpectRerunFinishes(path, original);
}

// Where NUL is kept, holes are kept bytes: on a full file system the run
// refuses unchanged, and once there is space, a file system that cannot
// reserve it still strips.
TEST_F(StripFaultTest, WithoutReservationAFullFileSystemRefusesUnchanged) {
  SaveSettings(NulAllowed());
  const std::string mount_point = dir_ / "small";
  const ScopedMount tmpfs(mount_point, "tmpfs", "size=4m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::string path = mount_point + "/file";
  Write(path, testing::TextWithDrops(1 << 20, 42), 0);
  Write(path, testing::TextWithDrops(1 << 20, 43), 2 << 20);
  const Bytes original = ReadFile(path);
  FillUp(mount_point + "/fill");

  EXPECT_EQ(Run(Quelbix(), {path}), 1) << Output();
  EXPECT_NE(Output().find("not enough free space for the holes the kept bytes may fill"), std::string::npos)
      << Output();
  EXPECT_NE(Output().find("the file was not changed"), std::string::npos) << Output();
  EXPECT_EQ(ReadFile(path), original);

  std::filesystem::remove(mount_point + "/fill");
  std::filesystem::remove(Log());
  EXPECT_EQ(Run("/usr/bin/strace", Strace(path, {"-e", "trace=fallocate", "-e", "inject=fallocate:error=EOPNOTSUPP"})),
            0)
      << Output();
  EXPECT_EQ(ReadFile(path), Filtered(original, NulAllowed()));
}

// A copy-on-write file system filled to the brim: an overwrite, and even a
// punch, needs new space. The run refuses unchanged or succeeds; it never
// leaves repeated bytes.
TEST_F(StripFaultTest, AFullCopyOnWriteFileSystemNeverRepeatsBytes) {
  for (const bool nul_allowed : {false, true}) {
    SCOPED_TRACE(nul_allowed ? "NUL allowed" : "NUL dropped");
    const CharTable table = nul_allowed ? NulAllowed() : DefaultSet();
    SaveSettings(table);
    const std::string mount_point = dir_ / "btrfs";
    const LoopMount btrfs(dir_ / "btrfs.img", mount_point, "/usr/sbin/mkfs.btrfs", {"-q", "-f"}, 128 << 20);
    ASSERT_TRUE(btrfs.mounted());
    const std::string path = mount_point + "/file";
    Bytes original = testing::TextWithDrops(8 << 20, 44);
    for (std::size_t i = 0; i < original.size(); i += 97) original[i] = 0;
    WriteFile(path, original);
    FillUp(mount_point + "/fill");
    std::filesystem::remove(Log());

    const int status = Run(Quelbix(), {path});
    const Bytes result = ReadFile(path);
    if (status == 0) {
      EXPECT_EQ(result, Filtered(original, table));
    } else {
      EXPECT_EQ(status, 1) << Output();
      EXPECT_NE(Output().find("copy-on-write"), std::string::npos) << Output();
      EXPECT_EQ(result, original) << Output();
    }
  }
}

// Two strips of one file from two sessions (two runtime folders, so the
// instance lock does not hold them apart) and from another user: the file's
// own lock makes them take turns, each read slowed so that they overlap.
TEST_F(StripFaultTest, StripsOfOneFileFromOtherSessionsAndUsersTakeTurns) {
  ::chmod(dir_.path().c_str(), 0777);
  ::chmod(config_.path().c_str(), 0755);
  const std::string path = dir_ / "file";
  const Bytes original = testing::TextWithDrops(24 * kBlock, 45);
  WriteFile(path, original);
  ::chmod(path.c_str(), 0666);
  const testing::TempDir other_runtime;
  const testing::TempDir nobody_runtime;
  ::chown(nobody_runtime.path().c_str(), 65534, 65534);
  const std::vector<std::string> slowed = {"-e", "trace=pread64", "-e", "inject=pread64:delay_enter=20000"};

  ChildOptions second_options =
      Options(Strace(path, slowed, dir_ / "second.log"), {"XDG_RUNTIME_DIR=" + other_runtime.path()});
  second_options.output_path = dir_ / "second.txt";
  std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/strace"};
  const std::vector<std::string> nobody_strace = Strace(path, slowed, dir_ / "third.log");
  as_nobody.insert(as_nobody.end(), nobody_strace.begin(), nobody_strace.end());
  ChildOptions third_options = Options(as_nobody, {"XDG_RUNTIME_DIR=" + nobody_runtime.path()});
  third_options.output_path = dir_ / "third.txt";

  Child one("/usr/bin/strace", Options(Strace(path, slowed)));
  Child two("/usr/bin/strace", second_options);
  Child three("/usr/bin/setpriv", third_options);
  EXPECT_EQ(one.Wait(), 0) << Output();
  EXPECT_EQ(two.Wait(), 0) << testing::AsText(ReadFile(dir_ / "second.txt"));
  EXPECT_EQ(three.Wait(), 0) << testing::AsText(ReadFile(dir_ / "third.txt"));
  EXPECT_EQ(ReadFile(path), Filtered(original, DefaultSet()));
}

// Started with stdout and stderr closed, the program must not get the file as
// descriptor 2 and write its messages into it: a long repair's warning here.
TEST_F(StripFaultTest, ClosedStandardDescriptorsNeverCarryMessagesIntoTheFile) {
  const std::string path = dir_ / "sparse";
  const Bytes head = testing::TextWithDrops(4 * kBlock, 46);
  const Bytes far_data(72 << 20, 'f');
  Write(path, head, 0);
  Write(path, far_data, 16 << 20);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(std::uint64_t{128} << 20)), 0);
  Bytes allowed = Filtered(head, DefaultSet());
  allowed.insert(allowed.end(), far_data.begin(), far_data.end());

  Child shell("/bin/bash", Options({"-c", "exec >&- 2>&- && exec /usr/bin/strace \"$@\"", "bash", "-f", "-qq", "-o",
                                    StraceLog(), "-P", path, "-e", "trace=pread64", "-e",
                                    "inject=pread64:delay_enter=40000:when=2+", Quelbix(), path}));
  const pid_t quelbix = TracedOnceLogged(shell, "pread64(", 3);
  ASSERT_GT(quelbix, 0);
  ::kill(quelbix, SIGINT);
  EXPECT_EQ(shell.Wait(), 128 + SIGINT);
  EXPECT_EQ(AllowedBytesOfSparse(path), allowed);
  EXPECT_EQ(CountInFile(path, "Ctrl-C"), 0);
  EXPECT_EQ(CountInFile(path, "quelbix"), 0);
}

// A failed strip writes its message into a pipe nobody reads any more: the
// status stays 1, it does not become death by SIGPIPE.
TEST_F(StripFaultTest, ABrokenStderrPipeKeepsTheExitStatus) {
  const std::string path = dir_ / "file";
  WriteFile(path, testing::TextWithDrops(4 << 20, 47));
  EXPECT_EQ(Run("/bin/bash", {"-c",
                              "{ sleep 0.3; ulimit -f 1; exec \"$0\" \"$1\"; } 2>&1 | true; "
                              "echo \"status ${PIPESTATUS[0]}\"",
                              Quelbix(), path}),
            0);
  EXPECT_NE(Output().find("status 1"), std::string::npos) << Output();
}

// Sparse files stay as sparse as their result, and nothing reserved outlives
// the run: a NUL-keeping strip with nothing to drop, and a strip stopped
// before its first drop.
TEST_F(StripFaultTest, ASparseFileKeepsItsHolesWhenNothingIsDropped) {
  SaveSettings(NulAllowed());
  const std::string path = dir_ / "sparse";
  Write(path, Bytes(4096, 'a'), 0);
  Write(path, Bytes(4096, 'z'), 512 << 20);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(std::uint64_t{1} << 30)), 0);
  const std::uint64_t allocated = AllocatedBytes(path);
  EXPECT_EQ(Run(Quelbix(), {path}), 0) << Output();
  // An extent block or two may stay; the holes must not.
  EXPECT_LT(AllocatedBytes(path), allocated + (64 << 10));
  EXPECT_EQ(std::filesystem::file_size(path), std::uint64_t{1} << 30);
}

TEST_F(StripFaultTest, AStripStoppedBeforeItsFirstDropGivesBackWhatItReserved) {
  const std::string path = dir_ / "sparse";
  Bytes head(16 * kBlock, 'a');
  Write(path, head, 0);
  Write(path, testing::TextWithDrops(4 * kBlock, 48), 32 << 20);
  const Bytes original = ReadFile(path);
  const std::uint64_t allocated = AllocatedBytes(path);
  Child strace("/usr/bin/strace",
               Options(Strace(path, {"-e", "trace=pread64", "-e", "inject=pread64:delay_enter=40000:when=2+"})));
  const pid_t quelbix = TracedOnceLogged(strace, "pread64(", 3);
  ASSERT_GT(quelbix, 0);
  ::kill(quelbix, SIGTERM);
  EXPECT_EQ(strace.Wait(), 128 + SIGTERM) << Output();
  EXPECT_NE(Output().find("the file was not changed"), std::string::npos) << Output();
  EXPECT_EQ(ReadFile(path), original);
  EXPECT_EQ(AllocatedBytes(path), allocated);
}

TEST_F(StripFaultTest, APowerCutAfterSuccessLeavesTheStrippedFile) {
  const std::string image = dir_ / "ext4.img";
  const std::string mount_point = dir_ / "ext4";
  LoopMount ext4(image, mount_point, "/usr/sbin/mkfs.ext4", {"-q", "-F"}, 64 << 20);
  ASSERT_TRUE(ext4.mounted());
  const std::string dirty = mount_point + "/dirty";
  const std::string clean = mount_point + "/clean";
  const Bytes original = testing::TextWithDrops(12 << 20, 49);
  const Bytes kept = Bytes(3 << 20, 'k');
  WriteFile(dirty, original);
  WriteFile(clean, kept);
  ::sync();
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, clean.c_str(), past, 0), 0);
  ::sync();

  EXPECT_EQ(Run(Quelbix(), {dirty}), 0) << Output();
  EXPECT_EQ(Run(Quelbix(), {clean}), 0) << Output();
  const int fd = ::open(mount_point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::uint32_t flags = testing::kLogFlush;
  ASSERT_EQ(::ioctl(fd, testing::kExt4Shutdown, &flags), 0) << std::strerror(errno);
  ::close(fd);
  ASSERT_TRUE(ext4.Unmount());
  ASSERT_TRUE(LoopMount::Mount(image, mount_point));
  ext4.Remounted();

  EXPECT_EQ(ReadFile(dirty), Filtered(original, DefaultSet()));
  EXPECT_EQ(ReadFile(clean), kept);
  struct stat info {};
  ASSERT_EQ(::stat(clean.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
}

// A data block whose checksum no longer matches: every read of it fails.
TEST_F(StripFaultTest, AnUnreadableBlockIsLeftInPlaceBehindFiller) {
  const std::string image = dir_ / "btrfs.img";
  ::truncate(image.c_str(), 0);
  Write(image, Bytes(1, 0), (std::uint64_t{256} << 20) - 1);
  Child mkfs("/usr/sbin/mkfs.btrfs", Options({"-q", "-f", image}));
  ASSERT_EQ(mkfs.Wait(), 0) << Output();

  const std::string mount_point = dir_ / "btrfs";
  const std::uint64_t bad = 3 << 20;
  Bytes original = testing::TextWithDrops(5 << 20, 32);
  const std::string marker = "QUELBIX-BAD-BLOCK-MARKER";
  for (std::size_t i = 0; i < 4096; ++i) original[bad + i] = static_cast<std::uint8_t>(marker[i % marker.size()]);
  std::filesystem::create_directories(mount_point);
  ASSERT_TRUE(testing::EnterOwnMountNamespace());
  // mount(8) sets up the loop device and frees it again on umount.
  ASSERT_EQ(Run("/bin/mount", {"-o", "loop", image, mount_point}), 0) << Output();
  const std::string path = mount_point + "/file";
  WriteFile(path, original);
  ASSERT_EQ(Run("/bin/umount", {mount_point}), 0) << Output();

  // Spoil the marker block on the image itself.
  Bytes disk = ReadFile(image);
  const std::string needle = marker + marker;
  const auto found = std::search(disk.begin(), disk.end(), needle.begin(), needle.end());
  ASSERT_NE(found, disk.end());
  Write(image, Bytes(16, '#'), static_cast<std::uint64_t>(found - disk.begin()));
  disk.clear();

  ASSERT_EQ(Run("/bin/mount", {"-o", "loop", image, mount_point}), 0) << Output();
  std::filesystem::remove(Log());
  const int status = Run(Quelbix(), {path});
  const std::string said = Output();
  const FileLayout layout = ReportedLayout();

  // Read the result around the bad block.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Bytes before(layout.GapEnd()), after(original.size() - bad - 4096);
  const bool read_ok =
      ::pread(fd, before.data(), before.size(), 0) == static_cast<ssize_t>(before.size()) &&
      ::pread(fd, after.data(), after.size(), static_cast<off_t>(bad + 4096)) == static_cast<ssize_t>(after.size());
  Bytes middle(bad - layout.GapEnd());
  const bool middle_ok = ::pread(fd, middle.data(), middle.size(), static_cast<off_t>(layout.GapEnd())) ==
                         static_cast<ssize_t>(middle.size());
  ::close(fd);
  Run("/bin/umount", {mount_point});

  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("read failed: Input/output error"), std::string::npos) << said;
  EXPECT_EQ(layout.gap, GapState::kFilled) << said;
  ASSERT_TRUE(read_ok && middle_ok);
  EXPECT_EQ(testing::Slice(before, 0, layout.stripped_end),
            Filtered(testing::Slice(original, 0, layout.next_to_read), DefaultSet()));
  EXPECT_EQ(Filtered(testing::Slice(before, layout.stripped_end, layout.GapEnd()), DefaultSet()), Bytes{});
  EXPECT_EQ(middle, testing::Slice(original, layout.GapEnd(), bad));
  EXPECT_EQ(after, testing::Slice(original, bad + 4096, original.size()));
}

class StopSignalTest : public StripFaultTest, public ::testing::WithParamInterface<int> {};

// Each stop signal, landing while the pass is half done (every read is held
// up a little), ends the run by that signal with the file as its stripped
// part followed by the untouched rest.
TEST_P(StopSignalTest, StopsMidPassAndEndsByTheSignal) {
  const int signal_number = GetParam();
  const std::string path = dir_ / "file";
  const Bytes original = testing::TextWithDrops(16 * kBlock, 33);
  WriteFile(path, original);

  Child strace("/usr/bin/strace",
               Options(Strace(path, {"-e", "trace=pread64", "-e", "inject=pread64:delay_enter=40000:when=2+"})));
  const pid_t quelbix = TracedOnceLogged(strace, "pread64(", 4);
  ASSERT_GT(quelbix, 0);
  ::kill(quelbix, signal_number);
  EXPECT_EQ(strace.Wait(), 128 + signal_number) << Output();
  // strace ends by the signal that ended its tracee, and exits with the
  // status of one that exited: 128 + N from _exit would not do. It cannot
  // raise 32 or 33 itself; the test after this one sends those without it.
  if (signal_number != 32 && signal_number != 33) {
    EXPECT_EQ(strace.KilledBy(), signal_number) << Output();
  }

  const FileLayout layout = ReportedLayout();
  EXPECT_EQ(layout.gap, GapState::kClosed) << Output();
  EXPECT_GT(layout.next_to_read, 0u);
  EXPECT_LT(layout.next_to_read, original.size()) << "the signal landed mid-pass";
  EXPECT_NE(Output().find("interrupted by signal " + std::to_string(signal_number)), std::string::npos) << Output();
  testing::ExpectFileHoldsLayout(original, ReadFile(path), layout, DefaultSet());
}

// 32 and 33 end the run by themselves too, also once the pass has started
// its reader thread (glibc takes 33 for itself then), so that xargs and
// every caller that checks WIFSIGNALED see the signal. The strip is held
// with SIGSTOP once its reader runs and its first record is saved, so the
// signal lands mid-pass.
class LibcSignalTest : public StripFaultTest, public ::testing::WithParamInterface<int> {};

TEST_P(LibcSignalTest, EndsTheRunByItself) {
  const int signal_number = GetParam();
  {
    const std::string path = dir_ / "file";
    const Bytes original = testing::TextWithDrops(64 << 20, 7);
    WriteFile(path, original);
    Child strip(Quelbix(), Options({path}));
    const std::string tasks = "/proc/" + std::to_string(strip.pid()) + "/task";
    const auto threads = [&] {
      std::error_code error;
      const auto count = std::distance(std::filesystem::directory_iterator(tasks, error), {});
      return error ? 0 : count;
    };
    // Mid-pass: its reader runs and its first record is saved, so its
    // signals are held (a 32 sent before that would find it ignored).
    const auto mid_pass = [&] {
      char record[16];
      return threads() >= 2 && ::getxattr(path.c_str(), "user.quelbix.strip", record, 0) > 0;
    };
    ASSERT_TRUE(testing::PollUntil([&] { return mid_pass() || strip.Ended(); })) << Output();
    strip.Signal(SIGSTOP);
    ASSERT_FALSE(strip.Ended()) << "the strip ended before its reader was seen: " << Output();
    strip.Signal(signal_number);
    strip.Signal(SIGCONT);
    EXPECT_EQ(strip.Wait(), 128 + signal_number) << Output();
    EXPECT_EQ(strip.KilledBy(), signal_number) << Output();
    const FileLayout layout = ReportedLayout();
    testing::ExpectFileHoldsLayout(original, ReadFile(path), layout, DefaultSet());
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, LibcSignalTest, ::testing::Values(32, 33));

// Every stop signal but the middle of the real-time range, and the fault
// signals, which another process sent.
std::vector<int> SignalsToSend() {
  std::vector<int> signals;
  for (int number : platform::StopSignalNumbers())
    if (number < SIGRTMIN || number == SIGRTMIN || number == SIGRTMAX) signals.push_back(number);
  const std::span<const int> faults = platform::FaultSignalNumbers();
  signals.insert(signals.end(), faults.begin(), faults.end());
  // The two the C library keeps for itself, which no handler may take.
  signals.push_back(32);
  signals.push_back(33);
  return signals;
}

std::string SignalName(int number) {
  if (number == SIGRTMIN) return "RTMIN";
  if (number == SIGRTMAX) return "RTMAX";
  const char* name = sigabbrev_np(number);
  return name != nullptr ? name : "SIG" + std::to_string(number);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::ValuesIn(SignalsToSend()),
                         [](const auto& info) { return SignalName(info.param); });

// A second Ctrl-C while the rest of a large sparse file is being moved down
// stops at once: the gap is punched out instead, the holes stay holes, and the
// run ends by SIGINT.
TEST_F(StripFaultTest, ASecondInterruptStopsTheRepairAtOnce) {
  const std::string path = dir_ / "sparse";
  const std::uint64_t far = std::uint64_t{4} << 30;
  const Bytes head = testing::TextWithDrops(4 * kBlock, 34);
  const Bytes far_data(96 << 20, 'f');
  Write(path, head, 0);
  Write(path, far_data, far);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(std::uint64_t{8} << 30)), 0);
  Bytes allowed = Filtered(head, DefaultSet());
  allowed.insert(allowed.end(), far_data.begin(), far_data.end());
  const std::uint64_t allocated = AllocatedBytes(path);

  // The first Ctrl-C once the pass writes its blocks, past its first record
  // and copy.
  Child strace(
      "/usr/bin/strace",
      Options(Strace(path, {"-e", "trace=pread64,pwrite64", "-e", "inject=pread64:delay_enter=20000:when=2+"})));
  const pid_t quelbix = TracedOnceLogged(strace, "pwrite64(", 1);
  ASSERT_GT(quelbix, 0);
  ::kill(quelbix, SIGINT);
  ASSERT_TRUE(testing::PollUntil([&] { return Output().find("press Ctrl-C again") != std::string::npos; })) << Output();
  ::kill(quelbix, SIGINT);
  EXPECT_EQ(strace.Wait(), 128 + SIGINT) << Output();

  const FileLayout layout = ReportedLayout();
  EXPECT_EQ(layout.gap, GapState::kFilled) << Output();
  EXPECT_LT(layout.moved, far - layout.next_to_read + far_data.size()) << "the move stopped early";
  EXPECT_EQ(AllowedBytesOfSparse(path), allowed);
  EXPECT_LE(AllocatedBytes(path), allocated) << "the repair frees, it does not allocate";
}

// The shell sees the program die of SIGINT, as of any other command, and
// leaves its loop.
TEST_F(StripFaultTest, AnInterruptedStripStopsTheShellLoopAroundIt) {
  const std::string first = dir_ / "first";
  const std::string second = dir_ / "second";
  const Bytes original = testing::TextWithDrops(16 * kBlock, 35);
  WriteFile(first, original);
  WriteFile(second, original);
  // strace -I never leaves the interrupt to the shell and the program.
  Child shell("/bin/bash", Options({"-c",
                                    "for f in \"$@\"; do strace -f -qq -I never -o \"$0\" -P \"$f\" -e trace=pread64 "
                                    "-e inject=pread64:delay_enter=40000:when=2+ \"$QUELBIX\" \"$f\"; done",
                                    StraceLog(), first, second},
                                   {"QUELBIX=" + Quelbix()}));
  ASSERT_TRUE(testing::PollUntil([&] { return CountInFile(StraceLog(), "pread64(") >= 3; }));
  const pid_t strace = OnlyChildOf(shell.pid());
  const pid_t quelbix = OnlyChildOf(strace);
  ASSERT_GT(quelbix, 0);
  // What the terminal does on Ctrl-C: the whole foreground job gets it.
  for (pid_t pid : {shell.pid(), strace, quelbix}) ::kill(pid, SIGINT);
  EXPECT_EQ(shell.Wait(), 128 + SIGINT) << Output();
  EXPECT_EQ(ReadFile(second), original) << "the loop stopped";
  testing::ExpectFileHoldsLayout(original, ReadFile(first), ReportedLayout(), DefaultSet());
}

volatile std::sig_atomic_t lease_broken = 0;
extern "C" void NoteLeaseBreak(int) { lease_broken = 1; }

// A reader holding a lease gets told, and lets go a little later; the strip
// waits for that instead of failing.
TEST_F(StripFaultTest, WaitsForALeaseHolderToLetGo) {
  const std::string path = dir_ / "file";
  const Bytes original = testing::TextWithDrops(3000, 36);
  WriteFile(path, original);
  struct sigaction note {};
  note.sa_handler = NoteLeaseBreak;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGIO, &note, &previous), 0);
  lease_broken = 0;
  const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::fcntl(reader, F_SETLEASE, F_RDLCK), 0) << std::strerror(errno);

  Child strip(Quelbix(), Options({path}));
  ASSERT_TRUE(testing::PollUntil([] { return lease_broken != 0; }));
  const struct timespec pause { 0, 50'000'000 };
  ::nanosleep(&pause, nullptr);
  ::fcntl(reader, F_SETLEASE, F_UNLCK);
  ::close(reader);
  EXPECT_EQ(strip.Wait(), 0) << Output();
  sigaction(SIGIO, &previous, nullptr);
  EXPECT_EQ(ReadFile(path), Filtered(original, DefaultSet()));
}

}  // namespace
}  // namespace quelbix
