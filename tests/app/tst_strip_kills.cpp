// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Kills of the real program at random instants, and what another program
// does to the file under it: the next run always leaves exactly the
// stripped original. The seed is printed; QUELBIX_TEST_SEED repeats a run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <thread>

#include "settings/char_table.h"
#include "tests/support/child_process.h"
#include "tests/support/program_sandbox.h"
#include "tests/support/scratch_mounts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_like.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::Child;
using testing::ChildOptions;
using testing::Filtered;
using testing::LoopMount;
using testing::ReadFile;
using testing::ScopedMount;
using testing::WriteFile;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = 16 << 20;
constexpr int kTrials = 6;

enum class Content { kText, kNearlyClean, kRandom, kSparse };

// Text with holes of one block to a few hundred KiB between its runs, which
// the strip writes as a sparse file.
Bytes WithHoles(std::uint32_t seed) {
  Bytes bytes = testing::LettersDropping(kFileBytes, 25, seed);
  std::mt19937 random(seed);
  for (std::size_t at = 0; at < bytes.size();) {
    at += 4096 * std::uniform_int_distribution<std::size_t>(1, 16)(random);
    const std::size_t hole = 4096 * std::uniform_int_distribution<std::size_t>(1, 96)(random);
    const std::size_t end = std::min(bytes.size(), at + hole);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at, end)),
              bytes.begin() + static_cast<std::ptrdiff_t>(end), 0);
    at = end;
  }
  return bytes;
}

Bytes Make(Content content, std::uint32_t seed) {
  switch (content) {
    case Content::kSparse: return WithHoles(seed);
    case Content::kText: return testing::LettersDropping(kFileBytes, 25, seed);
    case Content::kNearlyClean: return testing::LettersDropping(kFileBytes, 1000, seed);
    case Content::kRandom: break;
  }
  return testing::RandomBytes(kFileBytes, seed);
}

class StripKillTest : public testing::ProgramSandbox {
 protected:
  // A tmpfs at folder for the rest of the test.
  bool MountMemory(const std::string& folder, const char* options) {
    tmpfs_.emplace(folder, "tmpfs", options);
    if (!tmpfs_->mounted()) ADD_FAILURE() << tmpfs_->error();
    return tmpfs_->mounted();
  }
  int Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
    return Child(Program(), Options(std::move(args), env)).Wait();
  }
  // Runs quelbix on path and sends signal after delay; the exit status.
  int RunAndSignal(const std::string& path, std::chrono::microseconds delay, int signal_number) {
    Child child(Program(), Options({path}));
    std::this_thread::sleep_for(delay);
    child.Signal(signal_number);
    return child.Wait();
  }
  // A strip of a fresh copy of original at path, started and given a random
  // pause of up to longest before the caller's signal.
  std::unique_ptr<Child> StartThenPause(const std::string& path, const Bytes& original,
                                        std::chrono::microseconds longest, std::mt19937& random,
                                        const std::vector<std::string>& env = {}) {
    testing::WriteSparse(path, original);
    auto child = std::make_unique<Child>(Program(), Options({path}, env));
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<long>(0, longest.count())(random)));
    return child;
  }
  // SIGKILL once the pass has written a few blocks, each write held up a
  // little under strace, so the kill surely lands mid-pass.
  // shell_before: a command the shell runs first, such as a ulimit.
  void KillMidPass(const std::string& path, const std::string& shell_before = "true") {
    const std::string log = dir_ / "strace.log";
    std::filesystem::remove(log);
    Child strace("/bin/bash", Options({"-c", shell_before + " && exec \"$@\"", "bash", "/usr/bin/strace", "-qq", "-o",
                                       log, "-P", path, "-e", "trace=pwrite64", "-e",
                                       "inject=pwrite64:delay_exit=20000:when=2+", Program(), path},
                                      {"ASAN_OPTIONS=detect_leaks=0"}));
    ASSERT_TRUE(testing::PollUntil([&] { return testing::CountInFile(log, "pwrite64(") >= 4; }));
    ::kill(testing::OnlyChildOf(strace.pid()), SIGKILL);
    strace.Wait();
  }
  // How long one strip of such a file takes here, to aim the kills.
  std::chrono::microseconds StripTime(const std::string& path, const Bytes& original) {
    testing::WriteSparse(path, original);
    const auto start = Clock::now();
    EXPECT_EQ(Run({path}), 0) << Output();
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  }
  void ExpectNextRunFinishes(const std::string& path, const Bytes& original) {
    EXPECT_EQ(Run({path}), 0) << Output();
    EXPECT_TRUE(ReadFile(path) == Filtered(original, DefaultSet())) << "the file is not the stripped original";
    char value[8];
    EXPECT_LT(::getxattr(path.c_str(), "user.quelbix.strip", value, sizeof value), 0) << "a record was left";
  }
  // Kills at random instants of the strip of each kind of content, in folder.
  void KillAtRandomInstants(const std::string& folder, std::uint32_t salt) {
    std::mt19937 random(testing::TrialSeed() + salt);
    for (const Content content : {Content::kText, Content::kNearlyClean, Content::kRandom, Content::kSparse}) {
      const Bytes original = Make(content, random());
      const std::string path = folder + "/file";
      const auto full = StripTime(path, original);
      int mid_pass = 0;
      for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("content " + std::to_string(static_cast<int>(content)) + ", trial " + std::to_string(trial));
        const auto child = StartThenPause(path, original, full, random);
        child->Signal(SIGKILL);
        if (child->Wait() == 128 + SIGKILL) ++mid_pass;
        ExpectNextRunFinishes(path, original);
      }
      std::cout << "content " << static_cast<int>(content) << ": " << kTrials << " kills, " << mid_pass
                << " of them before the strip ended\n";
    }
  }

  std::optional<ScopedMount> tmpfs_;
};

TEST_F(StripKillTest, AKillAtARandomInstantOnAMemoryFileSystem) {
  const std::string folder = dir_ / "tmpfs";
  ASSERT_TRUE(MountMemory(folder, "size=256m"));
  KillAtRandomInstants(folder, 1);
}

TEST_F(StripKillTest, AKillAtARandomInstantOnAnExt4Disk) {
  LoopMount ext4(dir_ / "ext4.img", dir_ / "ext4", "/usr/sbin/mkfs.ext4", {"-q", "-F"}, 256 << 20);
  ASSERT_TRUE(ext4.mounted());
  KillAtRandomInstants(dir_ / "ext4", 2);
}

// Where the file system keeps no user attributes (ramfs), the record lives
// in the user's state folder, and is gone once the strip is finished.
TEST_F(StripKillTest, WithoutAttributesTheRecordLivesInTheStateFolder) {
  const std::string folder = dir_ / "ramfs";
  ScopedMount ramfs(folder, "ramfs", "");
  ASSERT_TRUE(ramfs.mounted()) << ramfs.error();
  // Root's state folder of this test alone: other tests' strips leave their
  // records in theirs meanwhile.
  ScopedMount var_lib("/var/lib", "tmpfs", "size=4m");
  ASSERT_TRUE(var_lib.mounted()) << var_lib.error();
  const std::string state = dir_ / "state";
  std::mt19937 random(testing::TrialSeed() + 3);
  const Bytes original = Make(Content::kText, random());
  const std::string path = folder + "/file";
  const auto full = StripTime(path, original);
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const auto child = StartThenPause(path, original, full, random, {"HOME=" + state});
    child->Signal(SIGKILL);
    child->Wait();
    EXPECT_EQ(Run({path}, {"HOME=" + state}), 0) << Output();
    EXPECT_TRUE(ReadFile(path) == Filtered(original, DefaultSet()));
  }
  // Root keeps its records in /var/lib/quelbix; none is left behind.
  const std::string records = "/var/lib/quelbix";
  if (std::filesystem::exists(records)) {
    for (const auto& entry : std::filesystem::directory_iterator(records)) {
      EXPECT_FALSE(entry.path().string().ends_with(".strip")) << entry.path();
    }
  }
}

// A state folder that is no longer private after a kill may hold a record
// that can be neither trusted nor ruled out: the run names the fault and
// leaves the file as it is; once the folder is private again, it finishes.
TEST_F(StripKillTest, AStateFolderOpenedToOthersIsNamedAndTheFileKept) {
  const std::string folder = dir_ / "ramfs";
  ScopedMount ramfs(folder, "ramfs", "");
  ASSERT_TRUE(ramfs.mounted()) << ramfs.error();
  ScopedMount var_lib("/var/lib", "tmpfs", "size=1m");
  ASSERT_TRUE(var_lib.mounted()) << var_lib.error();
  std::mt19937 random(testing::TrialSeed() + 15);
  const Bytes original = Make(Content::kText, random());
  const std::string path = folder + "/file";
  WriteFile(path, original);
  KillMidPass(path);
  const std::string records = "/var/lib/quelbix";
  ASSERT_TRUE(std::filesystem::exists(records));
  ASSERT_EQ(::chmod(records.c_str(), 0777), 0);
  const Bytes left = ReadFile(path);
  EXPECT_EQ(Run({path}), 1) << Output();
  EXPECT_NE(Output().find(records + " is not a private folder"), std::string::npos) << Output();
  EXPECT_NE(Output().find("the file was not changed"), std::string::npos) << Output();
  EXPECT_TRUE(ReadFile(path) == left) << "the file was changed";
  ASSERT_EQ(::chmod(records.c_str(), 0700), 0);
  ExpectNextRunFinishes(path, original);
}

// A check changes nothing, and so makes no state folder to look for a
// record in: root's, /var/lib/quelbix, here on a tmpfs of the test's own.
TEST_F(StripKillTest, ACheckMakesNoStateFolder) {
  const std::string folder = dir_ / "ramfs";
  ScopedMount ramfs(folder, "ramfs", "");
  ASSERT_TRUE(ramfs.mounted()) << ramfs.error();
  ScopedMount var_lib("/var/lib", "tmpfs", "size=1m");
  ASSERT_TRUE(var_lib.mounted()) << var_lib.error();
  const std::string path = folder + "/file";
  WriteFile(path, Bytes{'a', 0, 'b'});
  EXPECT_EQ(Run({"--check", path}), 1) << Output();
  EXPECT_FALSE(std::filesystem::exists("/var/lib/quelbix"));
  EXPECT_EQ(Run({path}), 0) << Output();
  EXPECT_EQ(ReadFile(path), (Bytes{'a', 'b'}));
}

// A container stop: SIGTERM, then SIGKILL a little later, while the repair
// still moves the rest down.
TEST_F(StripKillTest, AContainerStopIsFinishedByTheNextRun) {
  const std::string folder = dir_ / "tmpfs";
  ASSERT_TRUE(MountMemory(folder, "size=256m"));
  std::mt19937 random(testing::TrialSeed() + 4);
  const Bytes original = Make(Content::kText, random());
  const std::string path = folder + "/file";
  const auto full = StripTime(path, original);
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const auto child = StartThenPause(path, original, full / 2, random);
    child->Signal(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 300)(random)));
    child->Signal(SIGKILL);
    child->Wait();
    ExpectNextRunFinishes(path, original);
  }
}

// A run killed while it finishes what a killed run left is finished in turn,
// and says so once.
TEST_F(StripKillTest, AKillDuringAResumeIsFinishedInTurn) {
  const std::string folder = dir_ / "tmpfs";
  ASSERT_TRUE(MountMemory(folder, "size=256m"));
  std::mt19937 random(testing::TrialSeed() + 5);
  const Bytes original = Make(Content::kNearlyClean, random());
  const std::string path = folder + "/file";
  const auto full = StripTime(path, original);
  int resumed = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    WriteFile(path, original);
    KillMidPass(path);
    std::uniform_int_distribution<long> instant(0, full.count() / 2);
    RunAndSignal(path, std::chrono::microseconds(instant(random)), SIGKILL);
    EXPECT_EQ(Run({path}), 0) << Output();
    EXPECT_TRUE(ReadFile(path) == Filtered(original, DefaultSet()));
    if (Output().find("'" + path + "': finished an interrupted strip") != std::string::npos) ++resumed;
  }
  std::cout << kTrials << " resumes killed at random instants, " << resumed << " of them before they had finished\n";
}

// The settings changed between the kill and the next run: the interrupted
// strip is finished with its own set, then the file is stripped with the new.
TEST_F(StripKillTest, ASetChangedAfterTheKillCountsOnlyAfterTheInterruptedStrip) {
  const std::string path = dir_ / "file";
  std::mt19937 random(testing::TrialSeed() + 6);
  const Bytes original = Make(Content::kText, random());
  CharTable after = DefaultSet();
  after[0x01] = 1;
  after['e'] = 0;
  for (int trial = 0; trial < 2; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::filesystem::remove_all(SettingsFolder());
    WriteFile(path, original);
    KillMidPass(path);
    SaveSettings(after);
    EXPECT_EQ(Run({path}), 0) << Output();
    EXPECT_NE(Output().find("finished an interrupted strip"), std::string::npos) << Output();
    EXPECT_TRUE(ReadFile(path) == Filtered(Filtered(original, DefaultSet()), after));
  }
}

// The record is kept with the file, so another user who may write the file
// finishes root's interrupted strip.
TEST_F(StripKillTest, AnotherUserFinishesTheInterruptedStrip) {
  const std::string folder = dir_ / "shared";
  ASSERT_TRUE(MountMemory(folder, "size=256m,mode=0777"));
  std::mt19937 random(testing::TrialSeed() + 7);
  const Bytes original = Make(Content::kText, random());
  const std::string path = folder + "/file";
  // The other user may read the settings and reach the file.
  for (const std::string& folder : {dir_.path(), config_.path()})
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
  int finished_by_other = 0;
  for (int trial = 0; trial < 2; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    WriteFile(path, original);
    ::chmod(path.c_str(), 0666);
    KillMidPass(path);
    ChildOptions as_nobody = Options({"--reuid=nobody", "--regid=nogroup", "--clear-groups", Program(), path},
                                     {"HOME=/nonexistent", "XDG_RUNTIME_DIR=" + (dir_ / "nobody-runtime")});
    EXPECT_EQ(Child("/usr/bin/setpriv", as_nobody).Wait(), 0) << Output();
    EXPECT_TRUE(ReadFile(path) == Filtered(original, DefaultSet()));
    if (Output().find("finished an interrupted strip") != std::string::npos) ++finished_by_other;
  }
  EXPECT_EQ(finished_by_other, 2);
}

// Another program rewrote the file after the kill: its record does not fit,
// is dropped unused, and the file is stripped as it now stands.
TEST_F(StripKillTest, ARecordOnAFileAnotherProgramRewroteIsNeverApplied) {
  const std::string path = dir_ / "file";
  std::mt19937 random(testing::TrialSeed() + 8);
  const Bytes original = Make(Content::kNearlyClean, random());
  WriteFile(path, original);
  KillMidPass(path);
  char value[1024];
  ASSERT_GT(::getxattr(path.c_str(), "user.quelbix.strip", value, sizeof value), 0) << "no kill left a record";
  // Rewritten in place, as an editor that keeps the inode does.
  const Bytes rewritten = testing::LettersDropping(1 << 20, 50, random());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(rewritten.data()), static_cast<std::streamsize>(rewritten.size()));
  }
  EXPECT_EQ(Run({path}), 1) << Output();
  EXPECT_NE(Output().find("it was changed since an interrupted strip"), std::string::npos) << Output();
  EXPECT_TRUE(ReadFile(path) == rewritten) << "the file was changed";
  EXPECT_GT(::getxattr(path.c_str(), "user.quelbix.strip", value, sizeof value), 0) << "the record was not kept";
  EXPECT_EQ(Run({"--drop-record", path}), 0) << Output();
  EXPECT_EQ(Run({path}), 0) << Output();
  EXPECT_TRUE(ReadFile(path) == Filtered(rewritten, DefaultSet()));
  EXPECT_EQ(Run({"--drop-record", path}), 1) << "no record left to drop";
}

// What another program may do to a killed file before the next run, and
// what that run makes of it: the strip finished exactly, or the file left
// byte for byte as it was, with status 1 and a line that says why. Never
// exit 0 with other bytes.
struct ChangeCase {
  const char* name;
  void (*change)(const std::string& path, const Bytes& original);
  const char* said;  // in the refusal; null: the strip finishes exactly
  // The file then holds what the record of the round before vouches for
  // (the original, before the first write), which may finish it exactly.
  bool may_finish = false;
  friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

void SetRecord(const std::string& path, std::span<const char> image) {
  ASSERT_EQ(::setxattr(path.c_str(), "user.quelbix.strip", image.data(), image.size(), 0), 0);
}

std::vector<char> Record(const std::string& path) {
  std::vector<char> image(4096);
  const ssize_t got = ::getxattr(path.c_str(), "user.quelbix.strip", image.data(), image.size());
  image.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return image;
}

// Even an empty one.
bool HasRecord(const std::string& path) { return ::getxattr(path.c_str(), "user.quelbix.strip", nullptr, 0) >= 0; }

void FlipInSlot(const std::string& path, std::size_t slot) {
  std::vector<char> image = Record(path);
  ASSERT_EQ(image.size(), 768u);
  image[slot * 384 + 40] = static_cast<char>(image[slot * 384 + 40] ^ 0x5a);
  SetRecord(path, image);
}

void CutRecordTo(const std::string& path, std::size_t length) {
  std::vector<char> image = Record(path);
  image.resize(length);
  SetRecord(path, image);
}

const ChangeCase kChanges[] = {
    {"restored from a backup (cp keeps the inode)",
     [](const std::string& path, const Bytes& original) { WriteFile(path, original); }, "changed since", true},
    {"rewritten with the same length",
     [](const std::string& path, const Bytes& original) {
       WriteFile(path, testing::LettersDropping(original.size(), 40, 99));
     },
     "changed since"},
    {"cut in half",
     [](const std::string& path, const Bytes& original) {
       ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(original.size() / 2)), 0);
     },
     "changed since"},
    {"record flipped in its first slot", [](const std::string& path, const Bytes&) { FlipInSlot(path, 0); }, nullptr},
    {"record flipped in its second slot", [](const std::string& path, const Bytes&) { FlipInSlot(path, 1); }, nullptr},
    {"record flipped in both slots",
     [](const std::string& path, const Bytes&) {
       FlipInSlot(path, 0);
       FlipInSlot(path, 1);
     },
     "damaged"},
    {"record cut to 0 bytes", [](const std::string& path, const Bytes&) { CutRecordTo(path, 0); }, "damaged"},
    {"record cut to 1 byte", [](const std::string& path, const Bytes&) { CutRecordTo(path, 1); }, "damaged"},
    {"record cut to 383 bytes", [](const std::string& path, const Bytes&) { CutRecordTo(path, 383); }, "damaged"},
    {"record cut to 767 bytes", [](const std::string& path, const Bytes&) { CutRecordTo(path, 767); }, "damaged"},
};

class ChangedAfterKillTest : public StripKillTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedAfterKillTest, FinishesExactlyOrLeavesTheFileAsItIs) {
  const ChangeCase& c = GetParam();
  const std::string path = dir_ / "file";
  std::mt19937 random(testing::TrialSeed() + 12);
  const Bytes original = Make(Content::kText, random());
  WriteFile(path, original);
  KillMidPass(path);
  ASSERT_FALSE(Record(path).empty()) << "no kill left a record";
  c.change(path, original);
  const Bytes before = ReadFile(path);
  const int status = Run({path});
  if (status == 0) {
    // A change that left every byte the record relies on: finished exactly.
    EXPECT_TRUE(c.said == nullptr || c.may_finish) << "finished though it should have refused: " << Output();
    EXPECT_TRUE(ReadFile(path) == Filtered(original, DefaultSet())) << "exit 0 with other bytes";
    EXPECT_FALSE(HasRecord(path));
    return;
  }
  EXPECT_EQ(status, 1) << Output();
  if (c.said != nullptr) {
    EXPECT_NE(Output().find(c.said), std::string::npos) << Output();
  }
  EXPECT_NE(Output().find("the file was not changed"), std::string::npos) << Output();
  EXPECT_TRUE(ReadFile(path) == before) << "the file was changed: " << Output();
  EXPECT_TRUE(HasRecord(path)) << "the record was not kept";
  EXPECT_EQ(Run({"--check", "-l", path}), 1) << "--check names it";
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedAfterKillTest, ::testing::ValuesIn(kChanges), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});

// A daemon logs to the file after the kill: the next run finishes the
// strip, and the lines come after its result, stripped with the rest.
TEST_F(StripKillTest, LinesAppendedAfterAKillFollowTheResult) {
  const std::string path = dir_ / "file";
  std::mt19937 random(testing::TrialSeed() + 16);
  const Bytes original = Make(Content::kText, random());
  WriteFile(path, original);
  KillMidPass(path);
  ASSERT_FALSE(Record(path).empty()) << "no kill left a record";
  const std::string line = "a line a daemon logged\x01\n";
  std::ofstream(path, std::ios::binary | std::ios::app) << line;
  EXPECT_EQ(Run({path}), 0) << Output();
  EXPECT_NE(Output().find("bytes appended to it since follow its result"), std::string::npos) << Output();
  Bytes whole = original;
  whole.insert(whole.end(), line.begin(), line.end());
  EXPECT_TRUE(ReadFile(path) == Filtered(whole, DefaultSet())) << "not the stripped original and its line";
  EXPECT_FALSE(HasRecord(path));
}

// cp -a carries the record with the bytes: the copy holds what the strip
// left, which its hashes prove, and is finished as exactly as the original.
TEST_F(StripKillTest, ACopyWithItsRecordIsFinishedExactly) {
  const std::string path = dir_ / "file";
  const std::string copy = dir_ / "copy";
  std::mt19937 random(testing::TrialSeed() + 13);
  const Bytes original = Make(Content::kText, random());
  WriteFile(path, original);
  KillMidPass(path);
  ASSERT_FALSE(Record(path).empty()) << "no kill left a record";
  ASSERT_EQ(Child("/bin/cp", Options({"-a", path, copy})).Wait(), 0);
  ASSERT_FALSE(Record(copy).empty()) << "cp -a left the record behind";
  EXPECT_EQ(Run({copy}), 0) << Output();
  EXPECT_TRUE(ReadFile(copy) == Filtered(original, DefaultSet()));
  ExpectNextRunFinishes(path, original);
}

// A strip under a file-size limit at the file's own size keeps its copies
// in the record; the run after a kill, under the same limit, does as well.
TEST_F(StripKillTest, AKillUnderAFileSizeLimitIsFinishedUnderTheSameLimit) {
  const std::string path = dir_ / "file";
  std::mt19937 random(testing::TrialSeed() + 14);
  const Bytes original = Make(Content::kText, random());
  const std::string limit = "ulimit -f " + std::to_string(original.size() / 1024);
  ASSERT_EQ(original.size() % 1024, 0u);
  WriteFile(path, original);
  KillMidPass(path, limit);
  ASSERT_FALSE(Record(path).empty()) << "no kill left a record";
  EXPECT_EQ(Child("/bin/bash", Options({"-c", limit + " && exec \"$@\"", "bash", Program(), path})).Wait(), 0)
      << Output();
  EXPECT_TRUE(ReadFile(path) == Filtered(original, DefaultSet())) << "not the stripped original";
  EXPECT_FALSE(HasRecord(path));
}

// --check changes nothing on a file a killed strip left, and names it.
TEST_F(StripKillTest, CheckNamesAPendingInterruptedStrip) {
  const std::string path = dir_ / "file";
  std::mt19937 random(testing::TrialSeed() + 9);
  const Bytes original = Make(Content::kText, random());
  char value[1024];
  WriteFile(path, original);
  KillMidPass(path);
  ASSERT_GT(::getxattr(path.c_str(), "user.quelbix.strip", value, sizeof value), 0) << "no kill left a record";
  const Bytes left = ReadFile(path);
  EXPECT_EQ(Run({"--check", path}), 1) << Output();
  EXPECT_NE(Output().find("'" + path + "': an interrupted strip is pending; run quelbix '" + path + "' to finish it"),
            std::string::npos)
      << Output();
  std::filesystem::remove(OutputPath());
  EXPECT_EQ(Run({"--check", "-l", path}), 1) << Output();
  EXPECT_EQ(Output(), path + "\n");
  EXPECT_TRUE(ReadFile(path) == left);
  ExpectNextRunFinishes(path, original);
}

// logrotate's copytruncate empties a file while it may be being stripped,
// and other programs cut one in half: the strip never makes it grow back.
TEST_F(StripKillTest, AFileCutByAnotherProgramNeverGrowsBack) {
  const std::string path = dir_ / "file";
  std::mt19937 random(testing::TrialSeed() + 10);
  const Bytes original = Make(Content::kText, random());
  for (const std::uint64_t cut_to : {std::uint64_t{0}, std::uint64_t{kFileBytes / 2}}) {
    SCOPED_TRACE("cut to " + std::to_string(cut_to));
    WriteFile(path, original);
    // Every read held up, so the cut lands mid-pass: once it has written a
    // few blocks, past the first record, which grows the file by its copy
    // areas (a cut just before that grow is a race the README names).
    const std::string log = dir_ / "strace.log";
    std::filesystem::remove(log);
    Child strace("/usr/bin/strace", Options({"-f", "-qq", "-o", log, "-P", path, "-e", "trace=pread64,pwrite64", "-e",
                                             "inject=pread64:delay_enter=20000:when=2+", Program(), path},
                                            {"ASAN_OPTIONS=detect_leaks=0"}));
    ASSERT_TRUE(testing::PollUntil([&] { return testing::CountInFile(log, "pwrite64(") >= 3; }));
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut_to)), 0);
    EXPECT_NE(strace.Wait(), 0) << Output();
    EXPECT_NE(Output().find("another program cut the file to"), std::string::npos) << Output();
    EXPECT_LE(std::filesystem::file_size(path), cut_to) << Output();
  }
}

// The kernel's own files pass for regular ones; they are refused unchanged.
TEST_F(StripKillTest, AFileOfProcIsRefusedUnchanged) {
  {
    std::ofstream script(dir_ / "script");
    script << "printf 'ab\\001cd\\002ef' > /proc/sys/kernel/hostname\n"
           << "\"$1\" /proc/sys/kernel/hostname\n"
           << "echo \"status $?\"\n"
           << "cat /proc/sys/kernel/hostname\n";
  }
  EXPECT_EQ(Child("/usr/bin/unshare", Options({"--uts", "/bin/sh", dir_ / "script", Program()})).Wait(), 0) << Output();
  EXPECT_NE(Output().find("not a file of a disk or memory file system"), std::string::npos) << Output();
  EXPECT_NE(Output().find("status 1"), std::string::npos) << Output();
  EXPECT_NE(Output().find("ab\001cd\002ef"), std::string::npos) << "the host name was changed: " << Output();
}

}  // namespace
}  // namespace quelbix
