// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// File systems of a test's own: a memory file system or a loop-mounted
// image, unmounted (and the loop device freed) when the test ends.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace quelbix::testing {

inline void Write(const std::string& path, const Bytes& bytes, std::uint64_t offset) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Writes content to a new file at path as a sparse file: its blocks of
// zeros are holes.
inline void WriteSparse(const std::string& path, const Bytes& content, std::size_t block = 4096) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  for (std::size_t at = 0; at < content.size(); at += block) {
    const std::size_t n = std::min(block, content.size() - at);
    const auto first = content.begin() + static_cast<std::ptrdiff_t>(at);
    if (std::all_of(first, first + static_cast<std::ptrdiff_t>(n), [](std::uint8_t b) { return b == 0; })) continue;
    ASSERT_EQ(::pwrite(fd, content.data() + at, n, static_cast<off_t>(at)), static_cast<ssize_t>(n));
  }
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(content.size())), 0);
  ::close(fd);
}

// What the file takes on the disk (st_blocks), in bytes.
inline std::uint64_t AllocatedBytes(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

// The process's own mount namespace, entered once, before its first mount.
// Another test's `unshare --mount` copies every mount it can see, and such a
// copy of a disk whose power was cut keeps its shut-down file system alive:
// mounting the image again would then hand back that same file system, which
// answers every call with EIO. The namespace's mounts go with the process.
struct OwnMountNamespace {
  bool entered = false;
  int started_in = -1;  // the namespace the process started in, kept open
};

inline const OwnMountNamespace& EnterOwnMountNamespaceOnce() {
  static const OwnMountNamespace own = [] {
    OwnMountNamespace result;
    result.started_in = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    result.entered = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!result.entered) ADD_FAILURE() << "cannot have a mount namespace of the test's own: " << std::strerror(errno);
    return result;
  }();
  return own;
}

inline bool EnterOwnMountNamespace() { return EnterOwnMountNamespaceOnce().entered; }

// A path that names the mount namespace the process started in, where the
// other tests' programs run (for nsenter --mount=PATH).
inline std::string StartingMountNamespace() {
  return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(EnterOwnMountNamespaceOnce().started_in);
}

// A mount for the life of the test, lazily detached at the end.
class ScopedMount {
 public:
  ScopedMount(const std::string& point, const char* type, const char* options, const char* source = nullptr)
      : point_(point) {
    std::filesystem::create_directories(point);
    if (!EnterOwnMountNamespace()) return;
    mounted_ = ::mount(source ? source : type, point.c_str(), type, 0, options) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;
  ~ScopedMount() {
    if (mounted_) ::umount2(point_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

 private:
  std::string point_;
  bool mounted_ = false;
  std::string error_;
};

// A file system image on a loop device, mounted for the life of the test.
class LoopMount {
 public:
  LoopMount(const std::string& image, const std::string& point, const char* mkfs, std::vector<std::string> mkfs_options,
            std::uint64_t size)
      : point_(point) {
    Write(image, Bytes(1, 0), size - 1);
    mkfs_options.push_back(image);
    ChildOptions options;
    options.args = std::move(mkfs_options);
    if (Child(mkfs, options).Wait() != 0) return;
    std::filesystem::create_directories(point);
    if (!EnterOwnMountNamespace()) return;
    // mount(8) sets up the loop device, and umount frees it again.
    mounted_ = Mount(image, point);
  }
  LoopMount(const LoopMount&) = delete;
  LoopMount& operator=(const LoopMount&) = delete;
  ~LoopMount() {
    if (mounted_) Unmount();
  }
  static bool Mount(const std::string& image, const std::string& point) {
    ChildOptions options;
    options.args = {"-o", "loop", image, point};
    return Child("/bin/mount", options).Wait() == 0;
  }
  bool Unmount() {
    ChildOptions options;
    options.args = {point_};
    mounted_ = Child("/bin/umount", options).Wait() != 0;
    return !mounted_;
  }
  bool mounted() const { return mounted_; }
  void Remounted() { mounted_ = true; }

 private:
  std::string point_;
  bool mounted_ = false;
};

// EXT4_IOC_SHUTDOWN with EXT4_GOING_FLAGS_LOGFLUSH: the journal is committed
// and the dirty data is lost, as in a power cut.
// XFS_IOC_GOINGDOWN has the same number and the same flags.
constexpr unsigned long kExt4Shutdown = 0x8004587d;
constexpr std::uint32_t kLogFlush = 1;
// The journal is not committed either: what it held is lost too.
constexpr std::uint32_t kNoLogFlush = 2;

// Cuts the power of the file system mounted at point: nothing that was not
// on the disk yet survives. Returns 0 or the errno.
inline int CutPower(const std::string& point, std::uint32_t flags) {
  const int fd = ::open(point.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = ::ioctl(fd, kExt4Shutdown, &flags) == 0 ? 0 : errno;
  ::close(fd);
  return result;
}

// A power cut right after a successful strip leaves the stripped file, and
// one after a run that had nothing to drop leaves the file as it was, with
// its time stamp.
}  // namespace quelbix::testing
