// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A thin owner of a POSIX file descriptor with whole-buffer positional I/O.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/file_system.h"

namespace quelbix::platform {

// Result of an I/O call: bytes moved, or the errno that stopped it.
struct IoResult {
  std::size_t bytes = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

// An offset or a length the file system told, or the errno that kept it from
// telling: a failed call never passes for an offset.
struct Position {
  std::uint64_t value = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

// Which file a descriptor names: a file system and an inode on it, with the
// inode's generation where the file system keeps one (0 elsewhere), which
// tells a reused inode number from the file that had it before.
struct FileIdentity {
  std::uint64_t file_system = 0;
  std::uint64_t inode = 0;
  std::uint64_t generation = 0;
  int error = 0;
  bool ok() const { return error == 0; }
};

// How much of the disk a file takes, and the file system's block size.
struct Allocation {
  std::uint64_t bytes = 0;  // st_blocks, in bytes
  std::uint64_t block = 0;  // st_blksize
  int error = 0;
  bool ok() const { return error == 0; }
};

// How long a lock is waited for: until deadline (none: without time-out);
// on_long_wait, if set, is told once when the wait passes a second.
struct LockWait {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::function<void()> on_long_wait;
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

  // Every call below retries EINTR, unless a stop signal (StopSignals) came
  // during the call: then it gives up with EINTR, so that a read a stuck
  // network file system keeps interrupting ends on Ctrl-C.

  // Reads until size bytes are in or the file ends.
  IoResult ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const;
  // The same read through preadv: a call of its own, so that a trace of the
  // file's reads (strace -e pread64) can tell these from ReadAt's.
  IoResult ReadVectorAt(void* buffer, std::size_t size, std::uint64_t offset) const;
  // Writes all of size bytes or fails.
  IoResult WriteAt(const void* buffer, std::size_t size, std::uint64_t offset) const;
  // Writes all of size bytes at the file position.
  IoResult Write(const void* buffer, std::size_t size) const;
  // Each returns 0 or an errno.
  int Truncate(std::uint64_t length) const;
  int Sync() const;      // fsync: data and metadata
  int DataSync() const;  // fdatasync: the data, and the length
  // Starts writing back [offset, offset + length) without waiting for it, so
  // that a later DataSync waits only for what came after.
  int StartWriteback(std::uint64_t offset, std::uint64_t length) const;
  // syncfs: commits the file system's transaction, which on a
  // copy-on-write file system releases the space of overwritten extents.
  int SyncFileSystem() const;
  // flock(LOCK_EX), waited for without time-out.
  int LockExclusive() const;
  // flock(LOCK_EX) waited for as wait says: ETIMEDOUT once its deadline has
  // passed (a deadline already past tries once), EINTR on a stop signal.
  int LockExclusive(const LockWait& wait) const;
  // The file's length, from fstat.
  Position Size() const;
  platform::Allocation Allocated() const;
  FileSystemFacts FileSystem() const { return ReadFileSystemFacts(fd_); }
  FileIdentity Identity() const;

  // Extended attributes of the file. GetAttribute fills value (ENODATA: the
  // file has none of that name); each returns 0 or an errno.
  int GetAttribute(const char* name, std::vector<std::uint8_t>& value) const;
  int SetAttribute(const char* name, std::span<const std::uint8_t> value) const;
  int RemoveAttribute(const char* name) const;

  // Copies [from, from + length) of the file to [to, to + length) in the
  // kernel (copy_file_range, which may share the extents); the two ranges
  // must not overlap.
  int CopyWithin(std::uint64_t from, std::uint64_t to, std::uint64_t length) const;

  // Sparse files: the first offset at or after offset that holds data
  // (ENXIO: none, past the last data), and the first hole at or after it
  // (the end of the file counts as one).
  Position NextData(std::uint64_t offset) const;
  Position NextHole(std::uint64_t offset) const;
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
