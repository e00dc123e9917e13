// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Marks a file immutable, so that even root cannot delete it: the one way a
// test run as root sees a deletion fail.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace quelbix::testing {

// False when the file system does not support the flag.
inline bool SetImmutable(const std::string& path, bool immutable) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

// Clears the flag again when it goes, so the scratch folder can be removed.
class ImmutableFile {
 public:
  explicit ImmutableFile(std::string path) : path_(std::move(path)), set_(SetImmutable(path_, true)) {}
  ~ImmutableFile() {
    if (set_) SetImmutable(path_, false);
  }
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;
  bool set() const { return set_; }

 private:
  std::string path_;
  bool set_;
};

}  // namespace quelbix::testing
