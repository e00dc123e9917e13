// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/file_system.h"

#include <sys/resource.h>
#include <sys/statfs.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

namespace quelbix::platform {

namespace {

// The magic numbers of statfs(2) (f_type). Named here: <linux/magic.h> of
// older kernels lacks some of them.
constexpr std::array<unsigned long, 3> kCopyOnWrite = {
    0x9123683e,  // btrfs
    0x2fc12fc1,  // zfs
    0xca451a4e,  // bcachefs
};
constexpr std::array<unsigned long, 15> kPseudo = {
    0x00009fa0,  // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x62656570,  // configfs
    0x0027e0eb,  // cgroup
    0x63677270,  // cgroup2
    0xde5e81e4,  // efivarfs
    0xcafe4a11,  // bpf
    0x6165676c,  // pstore
    0xf97cff8c,  // selinuxfs
    0x43415d53,  // smackfs
    0x42494e4d,  // binfmt_misc
    0x6e736673,  // nsfs
};
constexpr std::array<unsigned long, 2> kMemoryOnly = {
    0x01021994,  // tmpfs
    0x858458f6,  // ramfs
};

template <std::size_t N>
bool IsOneOf(const std::array<unsigned long, N>& types, unsigned long type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

FileSystemFacts ReadFileSystemFacts(int fd) {
  struct statfs info {};
  int result = 0;
  do {
    result = ::fstatfs(fd, &info);
  } while (result != 0 && errno == EINTR);
  FileSystemFacts facts;
  if (result != 0) {
    facts.error = errno;
    return facts;
  }
  // f_type is a signed word on some architectures: compare its low 32 bits.
  const auto type = static_cast<unsigned long>(info.f_type) & 0xffffffffUL;
  facts.copy_on_write = IsOneOf(kCopyOnWrite, type);
  facts.pseudo = IsOneOf(kPseudo, type);
  facts.memory_only = IsOneOf(kMemoryOnly, type);
  facts.free_bytes = static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_bsize);
  static_assert(sizeof(info.f_fsid) == sizeof(std::uint64_t));
  std::memcpy(&facts.id, &info.f_fsid, sizeof(facts.id));
  return facts;
}

std::uint64_t FileSizeLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace quelbix::platform
