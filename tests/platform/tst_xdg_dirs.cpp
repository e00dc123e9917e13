// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/xdg_dirs.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

TEST(SessionRuntimeFolderTest, FallsBackToAPrivateFolderUnderTmp) {
  const std::string expected = "/tmp/quelbix-" + std::to_string(::geteuid());
  for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir", "/no/such/dir"}) {
    const testing::ScopedEnv env("XDG_RUNTIME_DIR", value);
    EXPECT_EQ(platform::SessionRuntimeFolder().path, expected) << (value ? value : "(unset)");
  }
  struct stat info {};
  ASSERT_EQ(::lstat(expected.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Others could plant a lock there: a folder open to them is refused.
  const testing::ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
  ASSERT_EQ(::chmod(expected.c_str(), 0755), 0);
  const platform::RuntimeFolder refused = platform::SessionRuntimeFolder();
  ASSERT_EQ(::chmod(expected.c_str(), 0700), 0);
  EXPECT_EQ(refused.path, "");
  EXPECT_EQ(refused.problem, expected + " is not a private folder (a folder of this user that no one else may use)");
}

// The XDG rule: a runtime folder must belong to the user, with mode 0700.
TEST(SessionRuntimeFolderTest, PassesOverARuntimeFolderOthersCanUse) {
  const testing::TempDir dir;
  const testing::ScopedEnv env("XDG_RUNTIME_DIR", dir.path().c_str());
  EXPECT_EQ(platform::SessionRuntimeFolder().path, dir.path());
  ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
  const platform::RuntimeFolder shared = platform::SessionRuntimeFolder();
  EXPECT_EQ(shared.path, "/tmp/quelbix-" + std::to_string(::geteuid()));
  EXPECT_NE(shared.warning.find(dir.path()), std::string::npos) << shared.warning;
}

struct ConfigDirsCase {
  const char* value;  // null: unset
  const char* folder;
};

// The last absolute entry is the base system folder, whatever a desktop puts
// in front of it; relative entries are invalid and skipped.
TEST(MachineConfigFolderTest, IsTheLastAbsoluteEntry) {
  const ConfigDirsCase cases[] = {
      {nullptr, "/etc/xdg"},
      {"", "/etc/xdg"},
      {"relative/dir", "/etc/xdg"},
      {"/srv/conf", "/srv/conf"},
      {"/root/.config/kdedefaults:/etc/xdg", "/etc/xdg"},
      {"/etc/xdg/xdg-ubuntu:/etc/xdg", "/etc/xdg"},
      {"/a:/b:relative", "/b"},
      {"::/c::", "/c"},
  };
  for (const ConfigDirsCase& c : cases) {
    const testing::ScopedEnv env("XDG_CONFIG_DIRS", c.value);
    EXPECT_EQ(platform::MachineConfigFolder(), c.folder) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace quelbix
