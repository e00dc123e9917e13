// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Where the holes of a sparse file lie, read once before the pass. The pass
// and its repair go by this map, not by what the file system says later:
// by then the reservation has turned holes into allocated space.
#pragma once

#include <cstdint>
#include <vector>

#include "filter/strip_layout.h"
#include "filter/strip_target.h"

namespace quelbix {

class HoleMap {
 public:
  HoleMap() = default;
  explicit HoleMap(std::vector<ByteRange> holes) : holes_(std::move(holes)) {}

  const std::vector<ByteRange>& holes() const { return holes_; }
  // The hole that holds offset, or null.
  const ByteRange* HoleAt(std::uint64_t offset) const;
  // Where the first hole after offset begins; past the last, the maximum.
  std::uint64_t NextHoleAfter(std::uint64_t offset) const;
  std::uint64_t HoleBytesIn(std::uint64_t begin, std::uint64_t end) const;
  std::uint64_t DataBytesIn(std::uint64_t begin, std::uint64_t end) const {
    return begin < end ? end - begin - HoleBytesIn(begin, end) : 0;
  }
  // The end of the last data before end: the start of the holes that end it.
  std::uint64_t DataEndBelow(std::uint64_t end) const;

 private:
  std::vector<ByteRange> holes_;  // front to back, none empty
};

struct HoleMapResult {
  HoleMap map;
  const char* failed_call = nullptr;  // "sync" or "seek", with error
  int error = 0;
};

// The holes of [0, size). A file system may count data not yet written back
// as a hole, so a file that has any is synced before its holes are read.
HoleMapResult MapHoles(StripTarget& target, std::uint64_t size);

}  // namespace quelbix
