// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The hole cursor against a file whose holes are known: every query, front
// to back and a little back again, across many windows of holes.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "filter/strip_holes.h"
#include "tests/support/memory_target.h"

namespace quelbix {
namespace {

// A file of the given length whose holes are ranges; it counts the seeks.
class HoleTarget : public testing::MemoryTarget {
 public:
  HoleTarget(std::uint64_t size, std::vector<ByteRange> holes)
      : MemoryTarget(testing::Bytes(size, 'x')), holes_(std::move(holes)) {}

  platform::Position NextHole(std::uint64_t offset) override {
    ++seeks;
    if (offset >= content().size()) return {0, ENXIO};
    for (const ByteRange& hole : holes_)
      if (hole.end > offset) return {std::max(hole.begin, offset), 0};
    return {content().size(), 0};
  }
  platform::Position NextData(std::uint64_t offset) override {
    ++seeks;
    for (std::uint64_t at = offset; at < content().size(); ++at)
      if (!InHole(at)) return {at, 0};
    return {0, ENXIO};
  }
  platform::Allocation Allocated() override {
    std::uint64_t hole_bytes = 0;
    for (const ByteRange& hole : holes_) hole_bytes += hole.size();
    return {content().size() - hole_bytes, 1, 0};
  }
  bool InHole(std::uint64_t at) const {
    for (const ByteRange& hole : holes_)
      if (hole.begin <= at && at < hole.end) return true;
    return false;
  }
  int seeks = 0;

 private:
  std::vector<ByteRange> holes_;
};

// 600 holes of 3 bytes, 2 bytes apart, after 10 bytes of data; a file of
// 3008 bytes ends in the last.
std::vector<ByteRange> ManyHoles() {
  std::vector<ByteRange> holes;
  for (std::uint64_t i = 0; i < 600; ++i) holes.push_back({10 + 5 * i, 13 + 5 * i});
  return holes;
}

// What the cursor must say at offset, by the definition.
std::uint64_t ExpectedNextHole(const HoleTarget& file, std::uint64_t size, std::uint64_t offset) {
  for (std::uint64_t at = offset; at < size; ++at)
    if (file.InHole(at)) return at;
  return std::numeric_limits<std::uint64_t>::max();
}

TEST(HoleCursorTest, AnswersEveryOffsetFrontToBackAndAfterSteppingBack) {
  const std::uint64_t size = 3008;
  HoleTarget file(size, ManyHoles());
  HoleCursorResult opened = OpenHoles(file, size, 0);
  ASSERT_EQ(opened.failed_call, nullptr);
  HoleCursor& cursor = opened.cursor;
  ASSERT_TRUE(cursor.any());
  // Forward, then from each window's far side a few bytes back.
  std::vector<std::uint64_t> offsets;
  for (std::uint64_t at = 0; at < size; ++at) {
    offsets.push_back(at);
    if (at % 1000 == 999)
      for (std::uint64_t back = at - 7; back <= at; ++back) offsets.push_back(back);
  }
  for (const std::uint64_t at : offsets) {
    const std::optional<ByteRange> hole = cursor.HoleAt(at);
    EXPECT_EQ(hole.has_value(), file.InHole(at)) << at;
    if (hole) {
      EXPECT_LE(hole->begin, at);
      EXPECT_TRUE(file.InHole(hole->end - 1) && !file.InHole(hole->end)) << at;
    }
    const std::uint64_t next = cursor.NextHoleAfter(at);
    const std::uint64_t expected = ExpectedNextHole(file, size, at);
    EXPECT_EQ(next, expected) << at;
  }
  // Two seeks a hole, and a window read again only where the queries step back.
  EXPECT_LT(file.seeks, 3000) << "the holes are read again and again";
}

TEST(HoleCursorTest, AFileWithoutHolesIsNeverSoughtAgain) {
  HoleTarget file(100, {});
  HoleCursorResult opened = OpenHoles(file, 100, 0);
  EXPECT_FALSE(opened.cursor.any());
  EXPECT_FALSE(opened.cursor.HoleAt(5).has_value());
  EXPECT_EQ(opened.cursor.NextHoleAfter(5), std::numeric_limits<std::uint64_t>::max());
  // Its allocation already shows it has none.
  EXPECT_EQ(file.seeks, 0);
}

// With a smallest hole, shorter holes count as data for a stretch, and the
// longer ones are still told exactly.
TEST(HoleCursorTest, HolesShorterThanTheSmallestCountAsData) {
  const std::uint64_t size = 8 << 20;
  HoleTarget file(size, {{4096, 8192}, {1 << 20, 3 << 20}, {(3 << 20) + 4096, size}});
  HoleCursorResult opened = OpenHoles(file, size, 64 << 10);
  HoleCursor& cursor = opened.cursor;
  EXPECT_FALSE(cursor.HoleAt(5000).has_value()) << "a short hole is read through";
  const std::uint64_t next = cursor.NextHoleAfter(0);
  EXPECT_GT(next, std::uint64_t{8192});
  EXPECT_LE(next, std::uint64_t{2} << 20) << "the long hole is reached within a stretch";
  const std::optional<ByteRange> long_hole = cursor.HoleAt(2 << 20);
  ASSERT_TRUE(long_hole.has_value());
  EXPECT_EQ(long_hole->end, std::uint64_t{3} << 20);
  const std::optional<ByteRange> last = cursor.HoleAt((3 << 20) + 8192);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->end, size);
}

}  // namespace
}  // namespace quelbix
