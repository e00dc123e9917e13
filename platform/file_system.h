// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What a strip needs to know of the file system a file lives on, and of the
// limits the process runs under.
#pragma once

#include <cstdint>

namespace quelbix::platform {

struct FileSystemFacts {
  bool copy_on_write = false;  // an overwrite needs new space (btrfs, ZFS, bcachefs)
  // A kernel's view of itself (proc, sysfs, cgroup, ...): its "files" are not
  // data, and rewriting one changes the system.
  bool pseudo = false;
  // Held in memory only (tmpfs, ramfs): a power cut loses the file anyway.
  bool memory_only = false;
  std::uint64_t free_bytes = 0;  // what an unprivileged writer may still use
  std::uint64_t id = 0;          // f_fsid, which tells file systems apart
  int error = 0;
  bool ok() const { return error == 0; }
};

// fstatfs(2) of fd, read as the facts above.
FileSystemFacts ReadFileSystemFacts(int fd);

// No write may reach this offset (ulimit -f); the maximum when unlimited.
std::uint64_t FileSizeLimit();

}  // namespace quelbix::platform
