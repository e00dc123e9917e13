// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The file operations the strip needs, so tests can make any of them fail.
#pragma once

#include <sys/resource.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/posix_file.h"

namespace quelbix {

class StripTarget {
 public:
  virtual ~StripTarget() = default;
  virtual platform::IoResult ReadAt(std::uint8_t* buffer, std::size_t size,
                                    std::uint64_t offset) = 0;
  virtual platform::IoResult WriteAt(const std::uint8_t* buffer, std::size_t size,
                                     std::uint64_t offset) = 0;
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

  // The limits a pass must fit in.
  virtual platform::FileSystemFacts FileSystem() {
    return {false, std::numeric_limits<std::uint64_t>::max(), 0};
  }
  // No write may reach this offset (ulimit -f).
  virtual std::uint64_t FileSizeLimit() { return std::numeric_limits<std::uint64_t>::max(); }
};

class PosixStripTarget final : public StripTarget {
 public:
  explicit PosixStripTarget(const platform::PosixFile& file) : file_(file) {}
  platform::IoResult ReadAt(std::uint8_t* buffer, std::size_t size,
                            std::uint64_t offset) override {
    return file_.ReadAt(buffer, size, offset);
  }
  platform::IoResult WriteAt(const std::uint8_t* buffer, std::size_t size,
                             std::uint64_t offset) override {
    return file_.WriteAt(buffer, size, offset);
  }
  int Truncate(std::uint64_t length) override { return file_.Truncate(length); }
  platform::Position Size() override { return file_.Size(); }
  int DataSync() override { return file_.DataSync(); }
  void StartWriteback(std::uint64_t offset, std::uint64_t length) override {
    // Only a head start: the sync before the cut still waits for all of it.
    file_.StartWriteback(offset, length);
  }
  int SyncFileSystem() override { return file_.SyncFileSystem(); }
  platform::Position NextData(std::uint64_t offset) override { return file_.NextData(offset); }
  platform::Position NextHole(std::uint64_t offset) override { return file_.NextHole(offset); }
  int PunchHole(std::uint64_t offset, std::uint64_t length) override {
    return file_.PunchHole(offset, length);
  }
  int Allocate(std::uint64_t offset, std::uint64_t length) override {
    return file_.Allocate(offset, length);
  }
  platform::FileSystemFacts FileSystem() override { return file_.FileSystem(); }
  std::uint64_t FileSizeLimit() override {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
      return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(limit.rlim_cur);
  }

 private:
  const platform::PosixFile& file_;
};

}  // namespace quelbix
