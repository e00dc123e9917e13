// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/xdg_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace quelbix::platform {

namespace {

// Picks the folders for machine-wide settings, session locks and lasting state from the
// environment, the password database and fixed paths. The per-user choices come back as a
// RuntimeFolder whose path is filled in only after the folder's type, owner and mode have been
// checked; a refusal is put into words in warning or problem. Env() makes an unset variable look
// like an empty one, so ChooseMachineConfigFolder() calls getenv itself: it warns about an empty
// value but not about an unset one.
std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// A real folder (not a link to one) owned by us with no group or other access.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  // lstat looks at a link itself, so a link to a good folder fails S_ISDIR. Mode 0750 fails too,
  // since 0750 & 077 is 050.
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Creates path (0700) where it is missing; folder gets it when it is a
// private folder, else a problem: path followed by why_not.
void UsePrivateFolder(const std::string& path, const char* why_not, RuntimeFolder& folder) {
  ::mkdir(path.c_str(), 0700);
  // The result of mkdir isn't needed: a folder already there makes it fail, and this check judges
  // old and new folders alike.
  if (IsPrivateFolder(path))
    folder.path = path;
  else
    folder.problem = path + why_not;
}

std::string HomeFolder() {
  const std::string_view home = Env("HOME");
  if (!home.empty() && home.front() == '/') return std::string(home);
  const struct passwd* entry = ::getpwuid(::geteuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : std::string();
}

}  // namespace

ConfigFolder ChooseMachineConfigFolder() {
  const char* value = std::getenv(kSettingsDirVariable);
  if (value == nullptr) return {kSystemConfigFolder, {}};
  if (value[0] == '/') return {value, {}};
  return {kSystemConfigFolder, std::string("$") + kSettingsDirVariable + " (" + value +
                                   ") is not an absolute folder, so it is ignored and " + kSystemConfigFolder +
                                   " is used"};
}

std::string MachineConfigFolder() { return ChooseMachineConfigFolder().path; }

RuntimeFolder SessionRuntimeFolder() {
  RuntimeFolder folder;
  const std::string runtime(Env("XDG_RUNTIME_DIR"));
  if (!runtime.empty()) {
    struct stat info {};
    // This folder may be reached through a link, since stat follows it, but its mode must be
    // exactly 0700: with 07777 the sticky bit counts too, so 01700 is refused.
    if (runtime.front() == '/' && ::stat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700)
      return {runtime, {}, {}};
    folder.warning =
        "$XDG_RUNTIME_DIR (" + runtime + ") is not a folder of this user with mode 0700, so it is not used";
  }
  UsePrivateFolder("/tmp/quelbix-" + std::to_string(::geteuid()),
                   " is not a private folder (a folder of this user that no one else may use)", folder);
  return folder;
}

RuntimeFolder HomeLockFolder() {
  RuntimeFolder folder;
  const std::string home = HomeFolder();
  if (home.empty()) {
    folder.problem = "this user has no home folder";
    return folder;
  }
  const std::string cache = home + "/.cache";
  ::mkdir(cache.c_str(), 0700);
  UsePrivateFolder(cache + "/quelbix", " is not a private folder either", folder);
  return folder;
}

RuntimeFolder StateFolder(bool create) {
  RuntimeFolder folder;
  constexpr const char* kWhyNot = " is not a private folder (a folder of this user that no one else may use)";
  const auto use = [&](const std::string& path) {
    struct stat info {};
    // With create false, the lstat keeps the mkdir in UsePrivateFolder() from making a missing
    // folder; path and problem then both stay empty.
    if (create || ::lstat(path.c_str(), &info) == 0) UsePrivateFolder(path, kWhyNot, folder);
  };
  if (::geteuid() == 0) {
    use("/var/lib/quelbix");
    return folder;
  }
  std::string base(Env("XDG_STATE_HOME"));
  if (base.empty() || base.front() != '/') {
    const std::string home = HomeFolder();
    if (home.empty()) {
      if (create) folder.problem = "this user has no home folder for a state folder";
      return folder;
    }
    // mkdir makes one level at a time, so .local, state and quelbix are made in that order.
    if (create) ::mkdir((home + "/.local").c_str(), 0700);
    base = home + "/.local/state";
  }
  if (create) ::mkdir(base.c_str(), 0700);
  use(base + "/quelbix");
  return folder;
}

}  // namespace quelbix::platform
