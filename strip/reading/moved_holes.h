// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Where NUL is kept, the zeros of a hole shorter than the ones the hole
// cursor tells are read and written with the data around them. So that the
// file takes no more space than its result needs, the whole blocks those
// zeros cover at their new place are punched again once written. Only runs
// of whole zero blocks of the original can be holes (a hole is made of the
// file system's blocks), and only those the file system says are holes
// count: zeros that were data stay data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "strip/common/byte_range.h"
#include "strip/common/strip_target.h"

namespace quelbix {

// The holes a block read with its data, where their zeros land.
struct MovedHoles {
  static constexpr std::size_t kMost = 64;  // more stay written zeros
  std::array<ByteRange, kMost> zeros{};
  std::size_t count = 0;
  // The zeros of the hole that reaches the block's end, which may go on in
  // the next block: none when no hole does.
  ByteRange reaching_end{0, 0};
};

// A block of the original as read, before its kept bytes are written: none
// of it has been written over yet, so the file system's holes there are
// the original's.
struct ReadBlock {
  std::span<const std::uint8_t> bytes;
  std::uint64_t read_at;   // where it lies in the file
  std::uint64_t write_at;  // where its first kept byte goes
};

// How many bytes of bytes[0, n) are kept.
using KeptCount = std::function<std::size_t(const std::uint8_t* bytes, std::size_t n)>;

// The holes of block whose zeros cover a whole file system block (of
// block_size bytes) at their new place, a hole that goes on from the block
// before (carried: that block's reaching_end) counted whole.
MovedHoles FindMovedHoles(StripTarget& target, const ReadBlock& block, std::uint64_t block_size,
                          const KeptCount& kept_count, const ByteRange& carried);

// After the block's kept bytes were written: punches the whole blocks the
// holes' zeros cover. A punch that fails leaves the same zeros written.
void PunchMovedHoles(StripTarget& target, const MovedHoles& holes, std::uint64_t block_size);

}  // namespace quelbix
