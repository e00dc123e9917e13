// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The file operations the strip needs, so tests can make any of them fail.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>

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
  virtual std::uint64_t Size() = 0;

  // Sparse files. By default everything is data and nothing can be punched
  // or reserved, which is always safe.
  virtual std::optional<std::uint64_t> NextData(std::uint64_t offset) {
    return offset < Size() ? std::optional<std::uint64_t>(offset) : std::nullopt;
  }
  virtual std::uint64_t NextHole(std::uint64_t) { return Size(); }
  virtual int PunchHole(std::uint64_t, std::uint64_t) { return EOPNOTSUPP; }
  virtual int Allocate(std::uint64_t, std::uint64_t) { return EOPNOTSUPP; }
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
  std::uint64_t Size() override { return file_.Size(); }
  std::optional<std::uint64_t> NextData(std::uint64_t offset) override {
    return file_.NextData(offset);
  }
  std::uint64_t NextHole(std::uint64_t offset) override { return file_.NextHole(offset); }
  int PunchHole(std::uint64_t offset, std::uint64_t length) override {
    return file_.PunchHole(offset, length);
  }
  int Allocate(std::uint64_t offset, std::uint64_t length) override {
    return file_.Allocate(offset, length);
  }

 private:
  const platform::PosixFile& file_;
};

}  // namespace quelbix
