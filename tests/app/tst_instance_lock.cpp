// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app/instance_lock.h"
#include "platform/error_text.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

// True when some open file description holds the lock file's flock.
bool TakenByAnother(const std::string& path) {
  // flock belongs to an open file description, not to a process, so this fresh open also conflicts
  // with a lock held inside the test's own process. A missing file gives -1 and counts as not
  // taken.
  const int probe = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  const bool taken = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0;
  // Closing also drops the lock the probe itself won when the file was free; a probe left open
  // would make the next check report the file as taken.
  if (probe >= 0) ::close(probe);
  return taken;
}

TEST(InstanceLockTest, ASecondHolderWaitsUntilItIsReleased) {
  const testing::TempDir dir;
  const testing::ScopedEnv env("XDG_RUNTIME_DIR", dir.path().c_str());
  const std::string path = dir.path() + "/TovraniMutex";
  EXPECT_EQ(InstanceLockPath(), path);

  InstanceLock::Notes notes;
  InstanceLock first = InstanceLock::Acquire(&notes);
  ASSERT_TRUE(first.held()) << notes.problem;
  EXPECT_TRUE(TakenByAnother(path));

  std::atomic<bool> second_held = false;
  InstanceLock second;
  std::thread waiter([&] {
    InstanceLock::Notes waiter_notes;
    // second is assigned in the waiter thread, so the test reads it only after join; until then it
    // looks at the atomic flag.
    second = InstanceLock::Acquire(&waiter_notes);
    second_held = second.held();
  });
  // Once the process is seen blocked in flock, a false second_held proves that the thread is
  // waiting; checked sooner, it could just mean that the thread had not started.
  ASSERT_TRUE(testing::PollUntil([] { return testing::BlockedOnFlock(::getpid()); }));
  EXPECT_FALSE(second_held);

  first.Release();
  EXPECT_FALSE(first.held());
  waiter.join();
  EXPECT_TRUE(second_held) << "the waiter owns it now";
  EXPECT_TRUE(TakenByAnother(path));
  second.Release();
  EXPECT_FALSE(TakenByAnother(path));
}

// A link planted in place of the lock file is refused; the lock is then
// taken in the home, which no one else can plant, with a warning.
TEST(InstanceLockTest, ASymlinkInPlaceOfTheLockFileIsNotFollowed) {
  const testing::TempDir dir;
  const testing::TempDir home;
  const testing::ScopedEnv env("XDG_RUNTIME_DIR", dir.path().c_str());
  const testing::ScopedEnv home_env("HOME", home.path().c_str());
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "TovraniMutex").c_str()), 0);
  InstanceLock::Notes notes;
  const InstanceLock lock = InstanceLock::Acquire(&notes);
  // An open with O_CREAT that followed the link would have created its target, so the target's
  // absence shows that the link was not followed.
  EXPECT_FALSE(testing::Exists(dir / "elsewhere"));
  EXPECT_TRUE(lock.held()) << notes.problem;
  EXPECT_TRUE(TakenByAnother(home / ".cache/quelbix/TovraniMutex"));
  ASSERT_EQ(notes.warnings.size(), 1u);
  EXPECT_EQ(notes.warnings[0], "cannot take the instance lock in the session's folder (" + dir / "TovraniMutex" + ": " +
                                   platform::ErrorText(ELOOP) + "); taking it in " + home.path() +
                                   "/.cache/quelbix instead");
}

TEST(InstanceLockTest, WithoutAnyUsableFolderBothProblemsAreNamed) {
  const testing::TempDir dir;
  const testing::TempDir home;
  const testing::ScopedEnv env("XDG_RUNTIME_DIR", dir.path().c_str());
  const testing::ScopedEnv home_env("HOME", home.path().c_str());
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "TovraniMutex").c_str()), 0);
  ASSERT_EQ(::mkdir((home / ".cache").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((home / ".cache/quelbix").c_str(), 0777), 0);
  // The umask can clear bits of mkdir's mode: 0777 under umask 022 becomes 0755. chmod ignores the
  // umask, so the folder really is open to all.
  ASSERT_EQ(::chmod((home / ".cache/quelbix").c_str(), 0777), 0);
  InstanceLock::Notes notes;
  const InstanceLock lock = InstanceLock::Acquire(&notes);
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(notes.problem, dir / "TovraniMutex" + ": " + platform::ErrorText(ELOOP) + "; " + home.path() +
                               "/.cache/quelbix is not a private folder either");
}

// The descriptor named to the editor keeps the lock through exec.
TEST(InstanceLockTest, KeptAcrossExecTheDescriptorLosesCloseOnExec) {
  const testing::TempDir dir;
  const testing::ScopedEnv env("XDG_RUNTIME_DIR", dir.path().c_str());
  InstanceLock::Notes notes;
  InstanceLock lock = InstanceLock::Acquire(&notes);
  const int fd = lock.KeepAcrossExec();
  ASSERT_GE(fd, 0);
  // exec closes descriptors marked FD_CLOEXEC, and the flock would go with the last one, so the
  // flag has to be clear.
  EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(InstanceLock().KeepAcrossExec(), -1);
}

}  // namespace
}  // namespace quelbix
