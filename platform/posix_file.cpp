// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quelbix::platform {

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

PosixFile::~PosixFile() { Close(); }

PosixFile PosixFile::Open(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return PosixFile(fd);
}

int PosixFile::Release() { return std::exchange(fd_, -1); }

int PosixFile::Close() {
  if (fd_ < 0) return 0;
  // Linux releases the descriptor even when close fails, so never retry.
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? 0 : errno;
}

namespace {

// Repeats a partial transfer until size bytes have moved. A read stops early at
// the end of the file; a write that moves nothing is an error.
enum class Direction { kRead, kWrite };

template <typename Step>
IoResult Transfer(std::size_t size, Direction direction, Step step) {
  IoResult result;
  while (result.bytes < size) {
    const ssize_t n = step(result.bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      break;
    }
    if (n == 0) {
      if (direction == Direction::kWrite) result.error = EIO;
      break;
    }
    result.bytes += static_cast<std::size_t>(n);
  }
  return result;
}

}  // namespace

IoResult PosixFile::ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const {
  auto* bytes = static_cast<char*>(buffer);
  return Transfer(size, Direction::kRead, [&](std::size_t done) {
    return ::pread(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
  });
}

IoResult PosixFile::WriteAt(const void* buffer, std::size_t size, std::uint64_t offset) const {
  const auto* bytes = static_cast<const char*>(buffer);
  return Transfer(size, Direction::kWrite, [&](std::size_t done) {
    return ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
  });
}

IoResult PosixFile::Write(const void* buffer, std::size_t size) const {
  const auto* bytes = static_cast<const char*>(buffer);
  return Transfer(size, Direction::kWrite,
                  [&](std::size_t done) { return ::write(fd_, bytes + done, size - done); });
}

int PosixFile::Truncate(std::uint64_t length) const {
  int result;
  do {
    result = ::ftruncate(fd_, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

int PosixFile::Sync() const { return ::fsync(fd_) == 0 ? 0 : errno; }

std::uint64_t PosixFile::Size() const {
  struct stat info {};
  return ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

std::optional<std::uint64_t> PosixFile::NextData(std::uint64_t offset) const {
  const off_t found = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
  if (found >= 0) return static_cast<std::uint64_t>(found);
  if (errno == ENXIO) return std::nullopt;
  return offset;
}

std::uint64_t PosixFile::NextHole(std::uint64_t offset) const {
  const off_t found = ::lseek(fd_, static_cast<off_t>(offset), SEEK_HOLE);
  return found >= 0 ? static_cast<std::uint64_t>(found) : Size();
}

namespace {

int Fallocate(int fd, int mode, std::uint64_t offset, std::uint64_t length) {
  int result;
  do {
    result = ::fallocate(fd, mode, static_cast<off_t>(offset), static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

}  // namespace

int PosixFile::PunchHole(std::uint64_t offset, std::uint64_t length) const {
  if (length == 0) return 0;
  return Fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length);
}

int PosixFile::Allocate(std::uint64_t offset, std::uint64_t length) const {
  if (length == 0) return 0;
  return Fallocate(fd_, FALLOC_FL_KEEP_SIZE, offset, length);
}

}  // namespace quelbix::platform
