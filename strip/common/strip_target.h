// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The file operations the strip needs, so tests can make any of them fail.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix_file.h"

namespace quelbix {

class StripTarget {
 public:
  virtual ~StripTarget() = default;
  virtual platform::IoResult ReadAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset) = 0;
  virtual platform::IoResult WriteAt(const std::uint8_t* buffer, std::size_t size, std::uint64_t offset) = 0;
  // A read of what a progress record vouches for, to hash it: the same
  // read, apart from the pass's own so that tests count and fail those alone.
  virtual platform::IoResult ReadToCheck(std::uint8_t* buffer, std::size_t size, std::uint64_t offset) {
    return ReadAt(buffer, size, offset);
  }
  virtual int Truncate(std::uint64_t length) = 0;
  virtual platform::Position Size() = 0;

  // Durability. By default there is nothing to sync.
  virtual int DataSync() { return 0; }
  virtual void StartWriteback(std::uint64_t, std::uint64_t) {}
  virtual int SyncFileSystem() { return 0; }

  // Sparse files. By default everything is data and nothing can be punched
  // or reserved, which is always safe.
  virtual platform::Position NextData(std::uint64_t offset) {
    const platform::Position size = Size();
    if (!size.ok()) return size;
    return offset < size.value ? platform::Position{offset, 0} : platform::Position{0, ENXIO};
  }
  virtual platform::Position NextHole(std::uint64_t) { return Size(); }
  virtual int PunchHole(std::uint64_t, std::uint64_t) { return EOPNOTSUPP; }
  virtual int Allocate(std::uint64_t, std::uint64_t) { return EOPNOTSUPP; }
  // How much of the disk the file takes: by default, its length.
  virtual platform::Allocation Allocated() {
    const platform::Position size = Size();
    return {size.value, 1, size.error};
  }

  // Copies [from, from + length) to [to, to + length); the two never overlap.
  virtual int CopyWithin(std::uint64_t from, std::uint64_t to, std::uint64_t length);

  // The progress record (strip/record/progress_record.h) kept with the file.
  virtual int LoadRecord(std::vector<std::uint8_t>& image) = 0;
  virtual int SaveRecord(std::span<const std::uint8_t> image) = 0;
  virtual int SyncRecord() { return 0; }
  virtual int RemoveRecord() = 0;
  virtual platform::FileIdentity Identity() { return {}; }
  // Why the place the record is kept in cannot be used, when a call on the
  // record failed for that; empty otherwise.
  virtual std::string RecordPlaceProblem() { return {}; }

  // The limits a pass must fit in.
  virtual platform::FileSystemFacts FileSystem() {
    platform::FileSystemFacts facts;
    facts.free_bytes = std::numeric_limits<std::uint64_t>::max();
    return facts;
  }
  // No write may reach this offset (ulimit -f).
  virtual std::uint64_t FileSizeLimit() { return std::numeric_limits<std::uint64_t>::max(); }
};

}  // namespace quelbix
