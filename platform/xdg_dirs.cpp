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

bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 077) == 0;
}

}  // namespace

std::string MachineConfigFolder() {
  const std::string_view dirs = Env("XDG_CONFIG_DIRS");
  if (dirs.empty()) return "/etc/xdg";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    const std::string_view entry = dirs.substr(start, end - start);
    // Relative entries are invalid under the XDG rules and are skipped.
    if (!entry.empty() && entry.front() == '/') return std::string(entry);
    start = end + 1;
  }
  return {};
}

std::string SessionRuntimeFolder() {
  const std::string_view runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime.front() == '/') {
    struct stat info {};
    const std::string path(runtime);
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
        ::access(path.c_str(), W_OK | X_OK) == 0)
      return path;
  }
  const std::string fallback = "/tmp/quelbix-" + std::to_string(::geteuid());
  ::mkdir(fallback.c_str(), 0700);
  return IsPrivateFolder(fallback) ? fallback : std::string();
}

}  // namespace quelbix::platform
