#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/xdg_dirs.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

TEST(MachineConfigFolderTest, TakesTheFirstAbsoluteEntry) {
  const struct {
    const char* value;  // of XDG_CONFIG_DIRS; null: unset
    const char* folder;
  } cases[] = {
      {nullptr, "/etc/xdg"},
      {"", "/etc/xdg"},
      {"/opt/conf", "/opt/conf"},
      {"/first:/second", "/first"},
      {"relative:/second", "/second"},
      {":/after-empty", "/after-empty"},
      {"relative", ""},
      {"a:b:", ""},
  };
  for (const auto& c : cases) {
    const testing::ScopedEnv env("XDG_CONFIG_DIRS", c.value);
    EXPECT_EQ(platform::MachineConfigFolder(), c.folder) << (c.value ? c.value : "(unset)");
  }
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
