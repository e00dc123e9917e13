// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/reading/moved_holes.h"

#include <cstring>

#include "strip/reading/hole_cursor.h"

namespace quelbix {

namespace {

// Each byte equals the next and the first is zero: memcmp's speed, and most
// data fails at its first bytes.
bool AllZero(const std::uint8_t* bytes, std::size_t n) {
  return n == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, n - 1) == 0);
}

std::uint64_t RoundUp(std::uint64_t offset, std::uint64_t block) { return (offset + block - 1) / block * block; }
std::uint64_t RoundDown(std::uint64_t offset, std::uint64_t block) { return offset / block * block; }

// Walks the runs of whole zero blocks of a read block, front to back,
// counting the kept bytes before each.
class ZeroRuns {
 public:
  ZeroRuns(const ReadBlock& block, std::uint64_t block_size, const KeptCount& kept_count)
      : block_(block), block_size_(block_size), kept_count_(kept_count), at_(RoundUp(block.read_at, block_size)) {}

  // The next run, or an empty one past the last.
  ByteRange Next() {
    const std::uint64_t end = block_.read_at + block_.bytes.size();
    while (at_ + block_size_ <= end && !IsZero(at_)) at_ += block_size_;
    const std::uint64_t begin = at_;
    while (at_ + block_size_ <= end && IsZero(at_)) at_ += block_size_;
    return {begin, at_};
  }

  // Where the byte at offset of the block, a zero, lands.
  std::uint64_t WrittenAt(std::uint64_t offset) {
    const auto index = static_cast<std::size_t>(offset - block_.read_at);
    kept_ += kept_count_(block_.bytes.data() + counted_, index - counted_);
    counted_ = index;
    return block_.write_at + kept_;
  }

 private:
  bool IsZero(std::uint64_t offset) const {
    return AllZero(block_.bytes.data() + (offset - block_.read_at), static_cast<std::size_t>(block_size_));
  }

  const ReadBlock& block_;
  const std::uint64_t block_size_;
  const KeptCount& kept_count_;
  std::uint64_t at_;
  std::size_t counted_ = 0;
  std::size_t kept_ = 0;
};

}  // namespace

MovedHoles FindMovedHoles(StripTarget& target, const ReadBlock& block, std::uint64_t block_size,
                          const KeptCount& kept_count, const ByteRange& carried) {
  MovedHoles moved;
  const std::uint64_t block_end = block.read_at + block.bytes.size();
  ZeroRuns runs(block, block_size, kept_count);
  for (ByteRange run = runs.Next(); run.begin < run.end && moved.count < MovedHoles::kMost; run = runs.Next()) {
    // Zeros are kept bytes: a run of them lands in one piece, joined to the
    // hole that ended the block before where it goes on from there.
    const std::uint64_t to = runs.WrittenAt(run.begin);
    const bool joined = run.begin == block.read_at && carried.end == to && carried.begin < carried.end;
    const std::uint64_t from = joined ? carried.begin : to;
    if (run.end < block_end && RoundUp(from, block_size) + block_size > to + run.size()) continue;
    ForEachHole(target, run.begin, run.end, [&](const ByteRange& hole) {
      const std::uint64_t at = to + (hole.begin - run.begin);
      const ByteRange zeros{joined && hole.begin == run.begin ? from : at, at + hole.size()};
      moved.zeros[moved.count++] = zeros;
      if (hole.end == block_end) moved.reaching_end = zeros;
      return moved.count < MovedHoles::kMost;
    });
  }
  return moved;
}

void PunchMovedHoles(StripTarget& target, const MovedHoles& holes, std::uint64_t block_size) {
  for (std::size_t i = 0; i < holes.count; ++i) {
    const std::uint64_t first = RoundUp(holes.zeros[i].begin, block_size);
    const std::uint64_t last = RoundDown(holes.zeros[i].end, block_size);
    if (first < last) (void)target.PunchHole(first, last - first);
  }
}

}  // namespace quelbix
