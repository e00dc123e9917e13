// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Memory that read and write copy into and out of. The kernel's copy is
// several times slower when the user address and the file offset are not
// aligned alike (seen on AMD Zen: 5x for a read into an address 16 bytes past
// a page, which is where malloc puts a large block). So the buffer starts on
// a page, and a write from it should start at WriteStart(file_offset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quelbix::platform {

// Source and destination alike modulo this, the copy runs at full speed.
inline constexpr std::size_t kCopyAlignment = 64;

// Where, in a buffer whose start is aligned, bytes to be written at
// file_offset should lie.
constexpr std::size_t WriteStart(std::uint64_t file_offset) { return file_offset % kCopyAlignment; }

class IoBuffer {
 public:
  // size bytes from a page boundary; throws std::bad_alloc.
  explicit IoBuffer(std::size_t size);

  std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  std::span<std::uint8_t> span() const { return {bytes_.get(), size_}; }

 private:
  struct Free {
    void operator()(std::uint8_t* bytes) const;
  };
  std::unique_ptr<std::uint8_t[], Free> bytes_;
  std::size_t size_;
};

}  // namespace quelbix::platform
