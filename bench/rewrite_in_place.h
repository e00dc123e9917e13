// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The yardstick of the strip: rewrite a file in place, unfiltered. Reads a
// block and writes it back where it was, front to back, like the strip's pass
// with a kernel that keeps every byte and without its shortcut for blocks
// that already stand where they belong. Header-only, so the rewrite program
// and the benchmark driver's in-process sweep run the very same loop.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>

namespace quelbix::bench {

// Returns 0, or the errno of the call that failed.
// With durable_length: what the strip does to make its result durable, with
// the same calls: write-back started every 8 MiB written, then fdatasync,
// the cut to durable_length, and fdatasync again.
inline constexpr off_t kWritebackBytes = off_t{8} << 20;

inline int RewriteInPlace(const char* path, std::size_t block, off_t durable_length = -1) {
  const int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno;
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[block]);
  off_t offset = 0;
  int error = 0;
  for (;;) {
    std::size_t got = 0;
    while (got < block) {
      const ssize_t n = ::pread(fd, buffer.get() + got, block - got, offset + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    for (std::size_t put = 0; put < got && error == 0;) {
      const ssize_t n = ::pwrite(fd, buffer.get() + put, got - put, offset + static_cast<off_t>(put));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) error = n < 0 ? errno : EIO;
      else put += static_cast<std::size_t>(n);
    }
    offset += static_cast<off_t>(got);
    if (durable_length >= 0 && offset % kWritebackBytes < static_cast<off_t>(got))
      ::sync_file_range(fd, offset - kWritebackBytes < 0 ? 0 : offset - kWritebackBytes, kWritebackBytes,
                        SYNC_FILE_RANGE_WRITE);
    if (error != 0 || got < block) break;
  }
  if (durable_length >= 0 && error == 0) {
    if (::fdatasync(fd) != 0 || ::ftruncate(fd, durable_length) != 0 || ::fdatasync(fd) != 0) error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace quelbix::bench
