#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/run_mutex.h"
#include "platform/xdg_dirs.h"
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
  EXPECT_FALSE(testing::Exists(dir / "elsewhere"));
}

TEST(SessionRuntimeFolderTest, FallsBackToAPrivateFolderUnderTmp) {
  const std::string expected = "/tmp/quelbix-" + std::to_string(::geteuid());
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir", "/no/such/dir"}) {
    const testing::ScopedEnv env("XDG_RUNTIME_DIR", value);
    EXPECT_EQ(platform::SessionRuntimeFolder(), expected) << (value ? value : "(unset)");
  }
  struct stat info {};
  ASSERT_EQ(::lstat(expected.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Others could plant a lock there: a folder open to them is refused.
  const testing::ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
  ASSERT_EQ(::chmod(expected.c_str(), 0755), 0);
  const std::string refused = platform::SessionRuntimeFolder();
  ASSERT_EQ(::chmod(expected.c_str(), 0700), 0);
  EXPECT_EQ(refused, "");
}

}  // namespace
}  // namespace quelbix
