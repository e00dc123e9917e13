/*
 * Exercises the run mutex as a lock file in the runtime folder: the first create owns it, later
 * creates get a valid handle marked already_exists, and waiting on such a handle takes ownership
 * after the owner's release.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/run_mutex.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

TEST(RunMutexTest, ASecondHolderFindsItTakenUntilItIsReleased) {
  const testing::TempDir dir;
  const testing::ScopedEnv env("XDG_RUNTIME_DIR", dir.path().c_str());
  EXPECT_EQ(RunMutexPath(), dir.path() + "/TovraniMutex");

  const CreatedMutex first = CreateRunMutex();
  ASSERT_TRUE(first.handle);
  EXPECT_FALSE(first.already_exists);
  const CreatedMutex second = CreateRunMutex();
  ASSERT_TRUE(second.handle);
  EXPECT_TRUE(second.already_exists);

  // The release has to come before the wait: both run on this one thread, which would otherwise
  // wait for itself.
  ReleaseRunMutex(first.handle);
  WaitForRunMutex(second.handle);  // returns at once now
  const CreatedMutex third = CreateRunMutex();
  EXPECT_TRUE(third.already_exists) << "the waiter owns it now";
  for (const CreatedMutex* m : {&first, &second, &third}) ::close(m->handle.fd);
}

TEST(RunMutexTest, ASymlinkInPlaceOfTheLockFileIsNotFollowed) {
  const testing::TempDir dir;
  const testing::ScopedEnv env("XDG_RUNTIME_DIR", dir.path().c_str());
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "TovraniMutex").c_str()), 0);
  const CreatedMutex created = CreateRunMutex();
  EXPECT_FALSE(created.handle);
  EXPECT_EQ(created.error, ELOOP);
  // The target would exist if the create had gone through the link.
  EXPECT_FALSE(testing::Exists(dir / "elsewhere"));
}

}  // namespace
}  // namespace quelbix
