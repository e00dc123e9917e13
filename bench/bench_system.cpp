// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/bench_system.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cstdio>
#include <fstream>

#include "bench/bench_error.h"

namespace quelbix::bench {

// Describes the machine from statfs, /proc/cpuinfo, uname and statvfs. The three functions that
// return text answer "?" when their source fails, so a report can still be printed, while
// FreeBytes throws, since a made-up number would mislead its caller.
std::string FileSystemType(const std::string& dir) {
  struct statfs info {};
  if (::statfs(dir.c_str(), &info) != 0) return "?";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x9123683E: return "btrfs";
    case 0x58465342: return "xfs";
    case 0x794c7630: return "overlayfs";
    default: {
      char text[32];
      // An unlisted type is still told apart by its number in hex.
      std::snprintf(text, sizeof text, "fs 0x%lx", static_cast<unsigned long>(info.f_type));
      return text;
    }
  }
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "?";
}

std::string KernelRelease() {
  struct utsname name {};
  return ::uname(&name) == 0 ? name.release : "?";
}

std::uint64_t FreeBytes(const std::string& dir) {
  struct statvfs fs {};
  if (::statvfs(dir.c_str(), &fs) != 0) FailErrno("statvfs " + dir);
  // f_bavail counts units of f_frsize, so 1000 units of 4096 make 4,096,000 bytes. The cast keeps
  // the product in 64 bits.
  return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace quelbix::bench
