// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Power cuts at random instants of a strip on loop-mounted ext4 and XFS (the
// file systems' shutdown call, with and without the journal committed), then
// a remount: the next run leaves exactly the stripped original. The seed is
// printed; QUELBIX_TEST_SEED repeats a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "platform/posix_file.h"
#include "settings/char_table.h"
#include "strip/kernels/utf8_kernels.h"
#include "tests/support/child_process.h"
#include "tests/support/program_sandbox.h"
#include "tests/support/scratch_mounts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_like.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::Child;
using testing::Filtered;
using testing::LoopMount;
using testing::ReadFile;
using testing::WriteFile;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = 16 << 20;
constexpr int kTrials = 3;

struct PowerCutCase {
  const char* name;
  const char* mkfs;
  std::vector<std::string> mkfs_options;
  std::uint32_t flags;
  bool during_repair;  // a SIGTERM first, so the cut lands while the rest is moved down
  bool utf8 = false;   // quelbix --utf8, on UTF-8 text
  friend void PrintTo(const PowerCutCase& c, std::ostream* os) { *os << c.name; }
};

// What the next run must leave: the stripped original, as bytes or as UTF-8
// text (by the scalar reference on the whole of it).
Bytes Expected(const Bytes& original, bool utf8) {
  if (!utf8) return Filtered(original, DefaultSet());
  Bytes out(original.size());
  out.resize(StripUtf8Scalar(original.data(), original.size(), out.data(), DefaultSet(), true).kept);
  return out;
}

// A strip's content: one drop in every so many bytes (0: random bytes), or
// UTF-8 text with as many characters in a thousand beyond ASCII.
Bytes Content(std::size_t every, bool utf8, std::uint32_t seed) {
  if (every == 0) return testing::RandomBytes(kFileBytes, seed);
  if (utf8) return testing::Utf8Text(kFileBytes, every == 25 ? 10 : 1, seed);
  return testing::LettersDropping(kFileBytes, every, seed);
}

class PowerCutTest : public testing::ProgramSandbox, public ::testing::WithParamInterface<PowerCutCase> {
 protected:
  int Run(const std::string& path) { return Child(Program(), Options(Args(path))).Wait(); }
  std::vector<std::string> Args(const std::string& path) const {
    if (utf8_) return {"--utf8", path};
    return {path};
  }
  // A 512 MiB disk of the test's own, made with mkfs and mounted at point_.
  LoopMount Disk(const char* mkfs, const std::vector<std::string>& options) {
    return LoopMount(image_, point_, mkfs, options, 512 << 20);
  }
  LoopMount XfsDisk() { return Disk("/usr/sbin/mkfs.xfs", {"-q", "-f"}); }

  const std::string image_ = dir_ / "disk.img";
  const std::string point_ = dir_ / "disk";
  const std::string path_ = point_ + "/file";
  bool utf8_ = false;
};

TEST_P(PowerCutTest, TheNextRunAfterARemountFinishesExactly) {
  const PowerCutCase& c = GetParam();
  utf8_ = c.utf8;
  LoopMount disk = Disk(c.mkfs, c.mkfs_options);
  ASSERT_TRUE(disk.mounted());
  std::mt19937 random(testing::TrialSeed() + static_cast<std::uint32_t>(std::hash<std::string>{}(c.name)));
  int trial = 0;
  for (const std::size_t every : {std::size_t{25}, std::size_t{1000}, std::size_t{0}}) {
    const Bytes original = Content(every, c.utf8, random());
    WriteFile(path_, original);
    ::sync();
    const auto start = Clock::now();
    ASSERT_EQ(Run(path_), 0) << Output();
    const long full = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    for (int i = 0; i < kTrials; ++i, ++trial) {
      SCOPED_TRACE("trial " + std::to_string(trial) + " (one drop in " + std::to_string(every) + ")");
      WriteFile(path_, original);
      ::sync();
      Child strip(Program(), Options(Args(path_)));
      std::uniform_int_distribution<long> instant(0, full);
      if (c.during_repair) {
        std::this_thread::sleep_for(std::chrono::microseconds(instant(random) / 2));
        strip.Signal(SIGTERM);
        std::this_thread::sleep_for(std::chrono::microseconds(instant(random) / 4));
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(instant(random)));
      }
      ASSERT_EQ(testing::CutPower(point_, c.flags), 0) << std::strerror(errno);
      strip.Wait();
      ASSERT_TRUE(disk.Unmount());
      ASSERT_TRUE(LoopMount::Mount(image_, point_));
      disk.Remounted();
      EXPECT_EQ(Run(path_), 0) << Output();
      EXPECT_TRUE(ReadFile(path_) == Expected(original, c.utf8)) << "the file is not the stripped original";
    }
  }
}

// The file system's id, as the strip reads it; 0 when the folder cannot be
// opened.
std::uint64_t FileSystemId(const std::string& point) {
  const platform::PosixFile folder = platform::PosixFile::Open(point.c_str(), O_RDONLY | O_DIRECTORY);
  return folder.IsOpen() ? folder.FileSystem().id : 0;
}

// The device mounted at point, as findmnt names it ("/dev/loop3").
std::string DeviceAt(const std::string& point, const std::string& scratch) {
  testing::ChildOptions options;
  options.args = {"-n", "-o", "SOURCE", point};
  options.output_path = scratch;
  if (Child("/usr/bin/findmnt", options).Wait() != 0) return "";
  const Bytes text = ReadFile(scratch);
  return {text.begin(), std::find(text.begin(), text.end(), '\n')};
}

// A loop device taken for the life of the test, so that the next mount gets
// another one. Another test may have taken it first, which serves as well.
class TakenLoopDevice {
 public:
  TakenLoopDevice(const std::string& device, const std::string& image) : device_(device) {
    WriteFile(image, Bytes(1 << 20, 0));
    testing::ChildOptions options;
    options.args = {device, image};
    taken_ = !device.empty() && Child("/usr/sbin/losetup", options).Wait() == 0;
  }
  ~TakenLoopDevice() {
    if (!taken_) return;
    testing::ChildOptions options;
    options.args = {"-d", device_};
    Child("/usr/sbin/losetup", options).Wait();
  }
  TakenLoopDevice(const TakenLoopDevice&) = delete;
  TakenLoopDevice& operator=(const TakenLoopDevice&) = delete;

 private:
  std::string device_;
  bool taken_ = false;
};

// XFS names its file system after the device: a disk that comes back on
// another one still has its record, and the next run finishes the strip.
TEST_F(PowerCutTest, ARecordHoldsWhenTheDiskComesBackOnAnotherDevice) {
  LoopMount disk = XfsDisk();
  ASSERT_TRUE(disk.mounted());
  const Bytes original = testing::LettersDropping(kFileBytes, 25, 7);
  WriteFile(path_, original);
  // The cut fails, so the run ends with the stripped bytes and the record.
  std::vector<std::string> args = {
      "-f",      "-qq", "-o", "/dev/null", "-e", "trace=ftruncate", "-e", "inject=ftruncate:error=EIO:when=1+",
      Program(), path_};
  EXPECT_EQ(Child("/usr/bin/strace", Options(args, {"ASAN_OPTIONS=detect_leaks=0"})).Wait(), 1) << Output();
  const std::uint64_t id_before = FileSystemId(point_);
  const std::string device = DeviceAt(point_, dir_ / "findmnt.out");
  ASSERT_FALSE(device.empty());
  ASSERT_TRUE(disk.Unmount());
  const TakenLoopDevice taken(device, dir_ / "other.img");
  ASSERT_TRUE(LoopMount::Mount(image_, point_));
  disk.Remounted();
  ASSERT_NE(FileSystemId(point_), id_before) << "the disk came back with the same id: nothing to test";
  EXPECT_EQ(Run(path_), 0) << Output();
  EXPECT_TRUE(ReadFile(path_) == Filtered(original, DefaultSet())) << "the file is not the stripped original";
}

// The program's path, as /proc says; empty once it has ended.
std::string ProgramOf(pid_t pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

// Another test's unshare --mount, which copies the mounts it can see, while
// the disk is mounted: its copy must not keep the disk's file system alive,
// or the remount after a power cut gets that shut-down one back, where every
// call fails (EIO).
TEST_F(PowerCutTest, ARemountAfterAPowerCutIsFreshThoughAnotherTestCopiedTheMounts) {
  LoopMount disk = XfsDisk();
  ASSERT_TRUE(disk.mounted());
  const Bytes content(4096, 'a');
  WriteFile(path_, content);
  ::sync();
  testing::ChildOptions options;
  options.args = {"--mount=" + testing::StartingMountNamespace(),
                  "/usr/bin/unshare",
                  "--mount",
                  "--propagation",
                  "private",
                  "/bin/sleep",
                  "60"};
  Child other_test("/usr/bin/nsenter", options);
  ASSERT_TRUE(testing::PollUntil([&] { return ProgramOf(other_test.pid()).ends_with("/sleep"); }))
      << "the other namespace was not made";
  ASSERT_EQ(testing::CutPower(point_, testing::kLogFlush), 0) << std::strerror(errno);
  ASSERT_TRUE(disk.Unmount());
  ASSERT_TRUE(LoopMount::Mount(image_, point_));
  disk.Remounted();
  EXPECT_EQ(Run(path_), 0) << Output();
  EXPECT_TRUE(ReadFile(path_) == content) << "the remounted disk does not give the file back";
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, PowerCutTest,
    ::testing::Values(
        PowerCutCase{"ext4_journal_committed", "/usr/sbin/mkfs.ext4", {"-q", "-F"}, testing::kLogFlush, false},
        PowerCutCase{"ext4_journal_lost", "/usr/sbin/mkfs.ext4", {"-q", "-F"}, testing::kNoLogFlush, false},
        PowerCutCase{"ext4_during_repair", "/usr/sbin/mkfs.ext4", {"-q", "-F"}, testing::kNoLogFlush, true},
        PowerCutCase{"xfs_journal_committed", "/usr/sbin/mkfs.xfs", {"-q", "-f"}, testing::kLogFlush, false},
        PowerCutCase{"xfs_journal_lost", "/usr/sbin/mkfs.xfs", {"-q", "-f"}, testing::kNoLogFlush, false},
        PowerCutCase{"xfs_during_repair", "/usr/sbin/mkfs.xfs", {"-q", "-f"}, testing::kLogFlush, true},
        PowerCutCase{"ext4_utf8", "/usr/sbin/mkfs.ext4", {"-q", "-F"}, testing::kNoLogFlush, false, true},
        PowerCutCase{"ext4_utf8_during_repair", "/usr/sbin/mkfs.ext4", {"-q", "-F"}, testing::kNoLogFlush, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelbix
