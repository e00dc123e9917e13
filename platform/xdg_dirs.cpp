// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/xdg_dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace quelbix::platform {

namespace {

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

// A real folder (not a link to one) owned by us with no group or other access.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string MachineConfigFolder() {
  const std::string_view dirs = Env("XDG_CONFIG_DIRS");
  std::string_view last;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    const std::string_view entry = dirs.substr(start, end - start);
    // Relative entries are invalid under the XDG rules and are skipped.
    if (!entry.empty() && entry.front() == '/') last = entry;
    start = end + 1;
  }
  return last.empty() ? std::string(kSystemConfigFolder) : std::string(last);
}

RuntimeFolder SessionRuntimeFolder() {
  RuntimeFolder folder;
  const std::string runtime(Env("XDG_RUNTIME_DIR"));
  if (!runtime.empty()) {
    struct stat info {};
    if (runtime.front() == '/' && ::stat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700)
      return {runtime, {}, {}};
    folder.warning = "$XDG_RUNTIME_DIR (" + runtime +
                     ") is not a folder of this user with mode 0700, so it is not used";
  }
  const std::string fallback = "/tmp/quelbix-" + std::to_string(::geteuid());
  ::mkdir(fallback.c_str(), 0700);
  if (IsPrivateFolder(fallback))
    folder.path = fallback;
  else
    folder.problem = fallback + " is not a private folder (a folder of this user that no one else may use)";
  return folder;
}

}  // namespace quelbix::platform
