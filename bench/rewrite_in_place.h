// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The yardsticks of the strip: rewrite a file in place, unfiltered. Reads a
// block and writes it back, front to back, like the strip's pass with a
// kernel that does no work and without its shortcut for blocks that already
// stand where they belong. Header-only, so the rewrite program and the
// benchmark driver's in-process sweep run the very same loop.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/io_buffer.h"

namespace quelbix::bench {

inline constexpr off_t kWritebackBytes = off_t{8} << 20;

// How many of the kept_length bytes a rewrite that spreads them evenly over
// a file of file_size bytes has written once it has read the first `read`
// bytes: the block from a to b writes KeptShare(b) - KeptShare(a) of them.
inline std::uint64_t KeptShare(std::uint64_t kept_length, std::uint64_t file_size, std::uint64_t read) {
  if (read >= file_size) return kept_length;
  // In long double: the product overflows 64 bits for files above 4 GiB.
  return static_cast<std::uint64_t>(static_cast<long double>(kept_length) * static_cast<long double>(read) /
                                    static_cast<long double>(file_size));
}

namespace rewrite_detail {

// Fills buffer[0, block) from offset, up to the file's end; got says how much.
inline int ReadBlock(int fd, std::uint8_t* buffer, std::size_t block, off_t offset, std::size_t& got) {
  got = 0;
  while (got < block) {
    const ssize_t n = ::pread(fd, buffer + got, block - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

inline int WriteAll(int fd, const unsigned char* buffer, std::size_t length, off_t offset) {
  for (std::size_t put = 0; put < length;) {
    const ssize_t n = ::pwrite(fd, buffer + put, length - put, offset + static_cast<off_t>(put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    put += static_cast<std::size_t>(n);
  }
  return 0;
}

// Starts the write-back of each 8 MiB the write position passed, as the
// strip does, from where the last one began.
class Writeback {
 public:
  explicit Writeback(int fd) : fd_(fd) {}
  void WroteUpTo(off_t end) {
    if (end < from_ + kWritebackBytes) return;
    ::sync_file_range(fd_, from_, end - from_, SYNC_FILE_RANGE_WRITE);
    from_ = end;
  }

 private:
  const int fd_;
  off_t from_ = 0;
};

// The strip's durable end: the data synced, the cut, the cut synced.
inline int CutDurably(int fd, off_t length) {
  if (::fdatasync(fd) != 0 || ::ftruncate(fd, length) != 0 || ::fdatasync(fd) != 0) return errno;
  return 0;
}

inline int CloseKeepingError(int fd, int error) {
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace rewrite_detail

// Every block written back where it was. Returns 0, or the errno of the call
// that failed. With durable_length: what the strip does to make its result
// durable, with the same calls: write-back started every 8 MiB written, then
// fdatasync, the cut to durable_length, and fdatasync again.
inline int RewriteInPlace(const char* path, std::size_t block, off_t durable_length = -1) {
  using namespace rewrite_detail;
  const int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno;
  const platform::IoBuffer buffer(block);
  Writeback writeback(fd);
  off_t offset = 0;
  int error = 0;
  for (;;) {
    std::size_t got = 0;
    error = ReadBlock(fd, buffer.data(), block, offset, got);
    if (error == 0) error = WriteAll(fd, buffer.data(), got, offset);
    offset += static_cast<off_t>(got);
    if (durable_length >= 0) writeback.WroteUpTo(offset);
    if (error != 0 || got < block) break;
  }
  if (durable_length >= 0 && error == 0) error = CutDurably(fd, durable_length);
  return CloseKeepingError(fd, error);
}

// The floor of a strip that keeps kept_length bytes, page-cached: the same
// reads, after each block a write of its share of kept_length (KeptShare)
// behind the read position, so that as many bytes are written as the strip
// keeps, then the cut to kept_length. No syncs, unless durable: then the
// write-back, syncs and cut of RewriteInPlace's durable_length. The bytes
// written are the block's own from WriteStart(written) on.
inline int RewriteKeeping(const char* path, std::size_t block, std::uint64_t kept_length, bool durable = false) {
  using namespace rewrite_detail;
  const int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat status {};
  if (::fstat(fd, &status) != 0) return CloseKeepingError(fd, errno);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (kept_length > size) return CloseKeepingError(fd, EINVAL);
  // Read to the buffer's start, as the strip reads, and written from where
  // the strip puts its kept bytes: at WriteStart(written), aligned as the file
  // offset is. Past the bytes read, zeros.
  const platform::IoBuffer buffer(block + platform::kCopyAlignment);
  std::memset(buffer.data() + block, 0, platform::kCopyAlignment);
  Writeback writeback(fd);
  std::uint64_t read = 0, written = 0;
  int error = 0;
  for (;;) {
    std::size_t got = 0;
    error = ReadBlock(fd, buffer.data(), block, static_cast<off_t>(read), got);
    if (error != 0) break;
    if (got < block) std::memset(buffer.data() + got, 0, block - got);
    read += got;
    const std::uint64_t share = KeptShare(kept_length, size, read) - written;
    error = WriteAll(fd, buffer.data() + platform::WriteStart(written), static_cast<std::size_t>(share),
                     static_cast<off_t>(written));
    written += share;
    if (durable) writeback.WroteUpTo(static_cast<off_t>(written));
    if (error != 0 || got < block) break;
  }
  const auto length = static_cast<off_t>(kept_length);
  if (error == 0) error = durable ? CutDurably(fd, length) : (::ftruncate(fd, length) == 0 ? 0 : errno);
  return CloseKeepingError(fd, error);
}

}  // namespace quelbix::bench
