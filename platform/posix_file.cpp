// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/posix_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/stop_signals.h"

namespace quelbix::platform {

namespace {

// Calls step until it succeeds or fails with something other than EINTR, or
// a stop signal comes: then it fails with EINTR.
template <typename Step>
auto Retrying(Step step) {
  // Counted before the first attempt, so a stop signal during any attempt ends the loop, while one
  // that came earlier does not.
  const int stops_before = StopSignalCount();
  for (;;) {
    const auto result = step();
    // A step must return a negative value and set errno when it fails; zero and above pass through
    // as success, byte counts included.
    if (result >= 0 || errno != EINTR || StopSignalCount() != stops_before) return result;
  }
}

// For calls that return exactly 0 on success. It must run right after the call, before anything
// else can overwrite errno.
int ErrnoOf(int result) { return result == 0 ? 0 : errno; }

}  // namespace

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  // Without this test, a self-move would close the descriptor and then take over -1, losing the
  // file.
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

PosixFile::~PosixFile() { Close(); }

PosixFile PosixFile::Open(const char* path, int flags, mode_t mode) {
  return PosixFile(Retrying([&] { return ::open(path, flags | O_CLOEXEC, mode); }));
}

// Hands the descriptor to the caller, who must close it; the -1 left behind keeps the destructor
// from closing it too.
int PosixFile::Release() { return std::exchange(fd_, -1); }

int PosixFile::Close() {
  // Makes a second Close, or the destructor after an explicit one, do nothing.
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
    // The step gets the count moved so far and resumes there: for size 100, if the first call
    // moves 60, the next is step(60) and asks for the remaining 40.
    const ssize_t n = Retrying([&] { return step(result.bytes); });
    // Bytes moved before the failure stay in the result, so an error can come with a partial
    // count.
    if (n < 0) {
      result.error = errno;
      break;
    }
    // A read that meets the end of the file is still ok(), with bytes below size; a caller that
    // needs the full length must compare the two.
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

IoResult PosixFile::ReadVectorAt(void* buffer, std::size_t size, std::uint64_t offset) const {
  auto* bytes = static_cast<char*>(buffer);
  return Transfer(size, Direction::kRead, [&](std::size_t done) {
    const struct iovec part = {bytes + done, size - done};
    return ::preadv(fd_, &part, 1, static_cast<off_t>(offset + done));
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
  // The kernel advances the file position with each write, so done moves only the buffer pointer.
  return Transfer(size, Direction::kWrite, [&](std::size_t done) { return ::write(fd_, bytes + done, size - done); });
}

int PosixFile::Truncate(std::uint64_t length) const {
  return ErrnoOf(Retrying([&] { return ::ftruncate(fd_, static_cast<off_t>(length)); }));
}

int PosixFile::Sync() const {
  return ErrnoOf(Retrying([&] { return ::fsync(fd_); }));
}

int PosixFile::DataSync() const {
  return ErrnoOf(Retrying([&] { return ::fdatasync(fd_); }));
}

int PosixFile::StartWriteback(std::uint64_t offset, std::uint64_t length) const {
  return ErrnoOf(Retrying([&] {
    // A length of 0 means up to the end of the file to sync_file_range, not an empty range.
    return ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
  }));
}

int PosixFile::SyncFileSystem() const {
  return ErrnoOf(Retrying([&] { return ::syncfs(fd_); }));
}

int PosixFile::LockExclusive() const {
  return ErrnoOf(Retrying([&] { return ::flock(fd_, LOCK_EX); }));
}

int PosixFile::LockExclusive(const LockWait& wait) const {
  if (!wait.deadline && !wait.on_long_wait) return LockExclusive();
  constexpr auto kLongWait = std::chrono::seconds(1);
  const int stops_before = StopSignalCount();
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  for (;;) {
    // flock has no time-out of its own, so the lock is polled without blocking. Trying before
    // looking at the clock is what gives a deadline already past its one attempt.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    if (StopSignalCount() != stops_before) return EINTR;
    const auto now = std::chrono::steady_clock::now();
    if (wait.deadline && now >= *wait.deadline) return ETIMEDOUT;
    // told keeps the callback to one call, although the loop comes by here about every 10 ms.
    if (!told && wait.on_long_wait && now - start >= kLongWait) {
      told = true;
      wait.on_long_wait();
      // With no deadline and the callback done, nothing is left to time, so the polling gives way
      // to a blocking wait.
      if (!wait.deadline) return LockExclusive();
    }
    // 10 ms between attempts. A signal may cut the sleep short, which only brings the next attempt
    // forward.
    const struct timespec pause { 0, 10'000'000 };
    ::nanosleep(&pause, nullptr);
  }
}

Position PosixFile::Size() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return {0, errno};
  return {static_cast<std::uint64_t>(info.st_size), 0};
}

Allocation PosixFile::Allocated() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return {0, 0, errno};
  // st_blocks counts units of 512 bytes whatever st_blksize says: 8 blocks are 4096 bytes.
  return {static_cast<std::uint64_t>(info.st_blocks) * 512, static_cast<std::uint64_t>(info.st_blksize), 0};
}

FileIdentity PosixFile::Identity() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return {0, 0, 0, errno};
  FileIdentity identity;
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  const FileSystemFacts facts = FileSystem();
  if (!facts.ok()) return {0, 0, 0, facts.error};
  identity.file_system = facts.id;
  int generation = 0;
  // A file system without generations fails this call, which leaves 0 and is no error. The cast
  // through 32 bits stops sign extension: -1 becomes 4294967295, not a value with all 64 bits set.
  if (::ioctl(fd_, FS_IOC_GETVERSION, &generation) == 0) identity.generation = static_cast<std::uint32_t>(generation);
  return identity;
}

int PosixFile::GetAttribute(const char* name, std::vector<std::uint8_t>& value) const {
  for (;;) {
    // A size of 0 asks only for the value's length.
    const ssize_t size = Retrying([&] { return ::fgetxattr(fd_, name, nullptr, 0); });
    if (size < 0) return errno;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = Retrying([&] { return ::fgetxattr(fd_, name, value.data(), value.size()); });
    if (got >= 0) {
      // The value may have shrunk since its length was asked, so the buffer is cut to what
      // arrived.
      value.resize(static_cast<std::size_t>(got));
      return 0;
    }
    // It grew between the two calls: ask again.
    if (errno != ERANGE) return errno;
  }
}

int PosixFile::SetAttribute(const char* name, std::span<const std::uint8_t> value) const {
  // Flags 0 creates the attribute or replaces an existing one.
  return ErrnoOf(Retrying([&] { return ::fsetxattr(fd_, name, value.data(), value.size(), 0); }));
}

int PosixFile::RemoveAttribute(const char* name) const {
  return ErrnoOf(Retrying([&] { return ::fremovexattr(fd_, name); }));
}

int PosixFile::CopyWithin(std::uint64_t from, std::uint64_t to, std::uint64_t length) const {
  auto in = static_cast<off_t>(from);
  auto out = static_cast<off_t>(to);
  std::uint64_t left = length;
  while (left > 0) {
    // The kernel advances in and out by the bytes copied, so after a partial copy only left needs
    // adjusting. The descriptor's own position stays where it was.
    const ssize_t n = Retrying([&] { return ::copy_file_range(fd_, &in, fd_, &out, left, 0); });
    if (n < 0) return errno;
    // The source ends early: the file is shorter than it was said to be.
    if (n == 0) return EIO;
    left -= static_cast<std::uint64_t>(n);
  }
  return 0;
}

namespace {

// Moves the descriptor's file position, where the next Write would land; ReadAt and WriteAt take
// their own offsets and are unaffected.
Position Seek(int fd, std::uint64_t offset, int whence) {
  const off_t found = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (found < 0) return {0, errno};
  return {static_cast<std::uint64_t>(found), 0};
}

}  // namespace

Position PosixFile::NextData(std::uint64_t offset) const { return Seek(fd_, offset, SEEK_DATA); }

Position PosixFile::NextHole(std::uint64_t offset) const { return Seek(fd_, offset, SEEK_HOLE); }

namespace {

int Fallocate(int fd, int mode, std::uint64_t offset, std::uint64_t length) {
  return ErrnoOf(
      Retrying([&] { return ::fallocate(fd, mode, static_cast<off_t>(offset), static_cast<off_t>(length)); }));
}

}  // namespace

int PosixFile::PunchHole(std::uint64_t offset, std::uint64_t length) const {
  // fallocate rejects a length of 0 with EINVAL; here an empty range is a success with nothing to
  // do.
  if (length == 0) return 0;
  // Linux accepts PUNCH_HOLE only together with KEEP_SIZE.
  return Fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length);
}

int PosixFile::Allocate(std::uint64_t offset, std::uint64_t length) const {
  if (length == 0) return 0;
  // Without KEEP_SIZE, a range reaching past the end would lengthen the file.
  return Fallocate(fd_, FALLOC_FL_KEEP_SIZE, offset, length);
}

}  // namespace quelbix::platform
