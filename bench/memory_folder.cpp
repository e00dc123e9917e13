// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/memory_folder.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "bench/bench_error.h"
#include "bench/bench_system.h"

namespace quelbix::bench {

namespace {

constexpr const char* kTmpfs = "tmpfs";

// Whole MiB only, the rest is dropped: 1.5 MiB reads as "1 MiB".
std::string MiB(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

// A failed mkdir goes to FailErrno, but a failed mount is an accepted outcome: path_ then still
// names the scratch folder and in_memory_ stays false.
MemoryFolder::MemoryFolder(const std::string& scratch, std::uint64_t size_bytes) : path_(scratch) {
  if (FileSystemType(scratch) == kTmpfs) {
    in_memory_ = true;
    description_ = "tmpfs (the scratch folder)";
    return;
  }
  const std::string point = scratch + "/memory";
  if (::mkdir(point.c_str(), 0700) != 0) FailErrno("mkdir " + point);
  const std::string options = "size=" + std::to_string(size_bytes) + ",mode=0700";
  if (::mount(kTmpfs, point.c_str(), kTmpfs, MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    description_ = FileSystemType(scratch) + ", not a tmpfs (mount: " + std::strerror(errno) + ")";
    return;
  }
  path_ = point;
  // mounted_ is set only here, so the destructor leaves a scratch folder that was already on a
  // tmpfs alone.
  mounted_ = in_memory_ = true;
  description_ = "tmpfs of " + MiB(size_bytes) + " mounted for the run";
}

// The empty mount point stays behind for the scratch folder's removal, so this object must be
// destroyed before that folder.
MemoryFolder::~MemoryFolder() {
  // Detached at once, so that the scratch folder's removal finds it empty.
  if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
}

}  // namespace quelbix::bench
