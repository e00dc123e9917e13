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

struct SettingsDirCase {
  const char* value;  // null: unset
  const char* folder;
  bool warned;
};

// One folder for every session: $XDG_CONFIG_DIRS never counts; an absolute
// $QUELBIX_SETTINGS_DIR takes the place of /etc/xdg, any other value is
// passed over with a warning.
TEST(MachineConfigFolderTest, IsEtcXdgUnlessAnAbsoluteFolderIsNamed) {
  const testing::ScopedEnv session("XDG_CONFIG_DIRS",
                                   "/etc/xdg/xdg-plasma:/etc/xdg:/usr/share/kubuntu-default-settings/kf5-settings");
  const SettingsDirCase cases[] = {
      {nullptr, "/etc/xdg", false}, {"/srv/conf", "/srv/conf", false},  {"/", "/", false},
      {"", "/etc/xdg", true},       {"relative/dir", "/etc/xdg", true}, {"./conf", "/etc/xdg", true},
  };
  for (const SettingsDirCase& c : cases) {
    const testing::ScopedEnv env("QUELBIX_SETTINGS_DIR", c.value);
    const platform::ConfigFolder chosen = platform::ChooseMachineConfigFolder();
    EXPECT_EQ(chosen.path, c.folder) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(platform::MachineConfigFolder(), c.folder);
    if (c.warned)
      EXPECT_EQ(chosen.warning, std::string("$QUELBIX_SETTINGS_DIR (") + c.value +
                                    ") is not an absolute folder, so it is ignored and /etc/xdg is used");
    else
      EXPECT_EQ(chosen.warning, "");
  }
}

// The lock's last resort lives in the home, where no one else can plant it.
TEST(HomeLockFolderTest, IsAPrivateFolderOfTheHome) {
  const testing::TempDir home;
  const testing::ScopedEnv env("HOME", home.path().c_str());
  const platform::RuntimeFolder folder = platform::HomeLockFolder();
  EXPECT_EQ(folder.path, home.path() + "/.cache/quelbix");
  struct stat info {};
  ASSERT_EQ(::lstat(folder.path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  ASSERT_EQ(::chmod(folder.path.c_str(), 0755), 0);
  const platform::RuntimeFolder refused = platform::HomeLockFolder();
  EXPECT_EQ(refused.path, "");
  EXPECT_EQ(refused.problem, home.path() + "/.cache/quelbix is not a private folder either");
}

}  // namespace
}  // namespace quelbix
