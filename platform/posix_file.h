// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A thin owner of a POSIX file descriptor with whole-buffer positional I/O.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quelbix::platform {

// Result of an I/O call: bytes moved, or the errno that stopped it.
struct IoResult {
  std::size_t bytes = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

class PosixFile {
 public:
  PosixFile() = default;
  explicit PosixFile(int fd) : fd_(fd) {}
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  PosixFile(PosixFile&& other) noexcept : fd_(other.Release()) {}
  PosixFile& operator=(PosixFile&& other) noexcept;
  ~PosixFile();

  // open(2) with O_CLOEXEC added; on failure the file is closed and errno kept.
  static PosixFile Open(const char* path, int flags, mode_t mode = 0);

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  int Release();
  // Returns 0 or the errno of close(2).
  int Close();

  // Reads until size bytes are in or the file ends; retries EINTR.
  IoResult ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const;
  // Writes all of size bytes or fails; retries EINTR.
  IoResult WriteAt(const void* buffer, std::size_t size, std::uint64_t offset) const;
  // Writes all of size bytes at the file position; retries EINTR.
  IoResult Write(const void* buffer, std::size_t size) const;
  // Returns 0 or an errno.
  int Truncate(std::uint64_t length) const;
  int Sync() const;
  // The file's length, or 0 when fstat fails.
  std::uint64_t Size() const;

  // Sparse files: the first offset at or after offset that holds data (none
  // past the last data), and the first hole at or after it (the end of the
  // file counts as one). Where the file system cannot tell, all is data.
  std::optional<std::uint64_t> NextData(std::uint64_t offset) const;
  std::uint64_t NextHole(std::uint64_t offset) const;
  // Frees [offset, offset + length), which then reads as zeros; the length
  // stays. Returns 0 or an errno (EOPNOTSUPP where the file system cannot).
  int PunchHole(std::uint64_t offset, std::uint64_t length) const;
  // Allocates the holes in [offset, offset + length) without changing the
  // content or the length. Returns 0 or an errno.
  int Allocate(std::uint64_t offset, std::uint64_t length) const;

 private:
  int fd_ = -1;
};

}  // namespace quelbix::platform
