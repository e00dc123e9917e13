// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The hole cursor against a file whose holes are known: every query, front
// to back and a little back again, across many windows of holes; the pieces
// read between them, and a pass over such a file.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/stop_signals.h"
#include "settings/char_table.h"
#include "strip/kernels/kernel_table.h"
#include "strip/pass/strip_pass.h"
#include "strip/reading/block_source.h"
#include "strip/reading/hole_cursor.h"
#include "tests/support/memory_target.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

// A file of the given length whose holes are ranges; it counts the seeks.
// Its holes are the original's, up to the original's length: the pass asks
// only there, from its reader too, while it writes below.
class HoleTarget : public testing::MemoryTarget {
 public:
  HoleTarget(std::uint64_t size, std::vector<ByteRange> holes)
      : MemoryTarget(testing::Bytes(size, 'x')), size_(size), holes_(std::move(holes)) {}
  HoleTarget(testing::Bytes content, std::vector<ByteRange> holes)
      : MemoryTarget(content), size_(content.size()), holes_(std::move(holes)) {}

  platform::Position NextHole(std::uint64_t offset) override {
    ++seeks;
    if (offset >= size_) return {0, ENXIO};
    for (const ByteRange& hole : holes_)
      if (hole.end > offset) return {std::max(hole.begin, offset), 0};
    return {size_, 0};
  }
  platform::Position NextData(std::uint64_t offset) override {
    ++seeks;
    for (std::uint64_t at = offset; at < size_; ++at)
      if (!InHole(at)) return {at, 0};
    return {0, ENXIO};
  }
  platform::Allocation Allocated() override {
    std::uint64_t hole_bytes = 0;
    for (const ByteRange& hole : holes_) hole_bytes += hole.size();
    return {size_ - hole_bytes, 1, 0};
  }
  bool InHole(std::uint64_t at) const {
    for (const ByteRange& hole : holes_)
      if (hole.begin <= at && at < hole.end) return true;
    return false;
  }
  std::atomic<int> seeks = 0;

 private:
  const std::uint64_t size_;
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

struct PieceCase {
  const char* name;
  std::uint64_t offset;
  Piece::Kind kind;
  std::uint64_t end;  // where the piece ends
};

void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }

class ReadPieceTest : public ::testing::TestWithParam<PieceCase> {};

constexpr std::uint64_t kLongHoleAt = 3 << 19;

// A 64 KiB buffer over short holes of 4 KiB and 36 KiB, one of 128 KiB
// past the stretch after them that counts as data, and one of 8 KiB that a
// block ends inside.
TEST_P(ReadPieceTest, ReadsShortHolesWithTheDataAndStopsAtLongOnes) {
  const PieceCase& c = GetParam();
  const std::uint64_t size = 4 << 20;
  HoleTarget file(
      size,
      {{4096, 8192}, {12288, 49152}, {kLongHoleAt, kLongHoleAt + (128 << 10)}, {(3 << 20) - 4096, (3 << 20) + 4096}});
  HoleCursorResult opened = OpenHoles(file, size, kShortestHoleToSkip);
  testing::Bytes buffer(64 << 10);
  // From the file's start on, as the pass reads, up to the piece asked for.
  Piece piece;
  for (std::uint64_t at = 0; at <= c.offset; at = piece.end()) piece = ReadPiece(file, opened.cursor, at, size, buffer);
  ASSERT_EQ(piece.offset, c.offset);
  EXPECT_EQ(piece.kind, c.kind);
  EXPECT_EQ(piece.end(), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Holes, ReadPieceTest,
    ::testing::ValuesIn(std::vector<PieceCase>{
        {"short holes are read with the data", 0, Piece::Kind::kData, 65536},
        {"a long hole is a piece of its own", kLongHoleAt, Piece::Kind::kHole, kLongHoleAt + (128 << 10)},
        {"after it a full block", kLongHoleAt + (128 << 10), Piece::Kind::kData, kLongHoleAt + (192 << 10)},
        {"a short hole across the block end is read as data", (3 << 20) - 65536, Piece::Kind::kData, 3 << 20},
    }),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ' || ch == ':') ch = '_';
      return name;
    });

// Records the holes punched, on a file system of 4 KiB blocks.
class PunchingHoleTarget : public HoleTarget {
 public:
  using HoleTarget::HoleTarget;
  platform::Allocation Allocated() override {
    platform::Allocation allocated = HoleTarget::Allocated();
    allocated.block = 4096;
    return allocated;
  }
  int PunchHole(std::uint64_t offset, std::uint64_t length) override {
    punched.push_back({offset, offset + length});
    return HoleTarget::PunchHole(offset, length);
  }
  std::vector<ByteRange> punched;
};

// The ranges punched are exactly those expected, in order.
void ExpectPunches(const PunchingHoleTarget& file, const std::vector<ByteRange>& expected, const std::string& context) {
  std::string punched;
  for (const ByteRange& range : file.punched)
    punched += " " + std::to_string(range.begin) + "-" + std::to_string(range.end);
  ASSERT_EQ(file.punched.size(), expected.size()) << context << "; punched:" << punched;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(file.punched[i].begin, expected[i].begin) << punched;
    EXPECT_EQ(file.punched[i].end, expected[i].end) << punched;
  }
}

// Where NUL is kept, a block dropped whole moves every later hole down by a
// block: each is read with the data around it, and punched again, whole, at
// its new place; read ahead or in turn, the bytes are exact.
TEST(SparsePassTest, ShortHolesReadWithTheDataAreHolesAgainAtTheirNewPlace) {
  constexpr std::uint64_t kBlock = 4096;
  testing::Bytes original(kBlock, 0x01);
  std::vector<ByteRange> holes;
  // The first punch asks whether the file system can punch at all: over
  // the first hole, where it changes nothing.
  std::vector<ByteRange> punches = {{original.size() + 2 * kBlock, original.size() + 3 * kBlock}};
  for (int i = 0; i < 40; ++i) {
    const testing::Bytes data = testing::RandomBytes(2 * kBlock, static_cast<std::uint32_t>(i + 1));
    for (const std::uint8_t byte : data) original.push_back(static_cast<std::uint8_t>('a' + byte % 26));
    holes.push_back({original.size(), original.size() + kBlock});
    punches.push_back({original.size() - kBlock, original.size()});
    original.resize(original.size() + kBlock, 0);
  }
  original.push_back('z');
  CharTable table = DefaultSet();
  table[0] = 1;
  for (const bool read_ahead : {true, false}) {
    PunchingHoleTarget file(original, holes);
    file.can_punch = true;
    StripOptions options(KernelOfRun().Required());
    options.block_size = 64 << 10;
    options.read_ahead = read_ahead;
    const PassReport report = StripPass(file, table, options);
    EXPECT_EQ(report.status, PassStatus::kDone);
    EXPECT_EQ(file.content(), testing::Filtered(original, table)) << "read ahead: " << read_ahead;
    ExpectPunches(file, punches, std::string("read ahead: ") + (read_ahead ? "yes" : "no"));
  }
}

// A program that writes into a hole after its place was read: the bytes
// read there are not zeros, so the block they land on is written, not
// punched.
TEST(SparsePassTest, BytesWrittenIntoAHoleMeanwhileAreKept) {
  constexpr std::uint64_t kBlock = 4096;
  testing::Bytes original(kBlock, 0x01);
  original.resize(3 * kBlock, 'a');
  original.resize(4 * kBlock, 0);  // a hole
  original.resize(6 * kBlock, 'b');
  original.resize(7 * kBlock, 'w');  // a hole, written into meanwhile
  original.resize(8 * kBlock, 'c');
  PunchingHoleTarget file(original, {{3 * kBlock, 4 * kBlock}, {6 * kBlock, 7 * kBlock}});
  file.can_punch = true;
  CharTable table = DefaultSet();
  table[0] = 1;
  StripOptions options(KernelOfRun().Required());
  options.read_ahead = false;
  EXPECT_EQ(StripPass(file, table, options).status, PassStatus::kDone);
  EXPECT_EQ(file.content(), testing::Filtered(original, table));
  // The check that the file system can punch, then the hole moved down.
  ASSERT_EQ(file.punched.size(), 2u);
  EXPECT_EQ(file.punched[1].begin, 2 * kBlock);
  EXPECT_EQ(file.punched[1].end, 3 * kBlock);
}

// A pass stopped by a signal moves the rest down unchanged, short holes
// and all: moved by a whole block, each is a hole again at its new place.
TEST(SparsePassTest, TheRestMovedDownAfterAStopKeepsItsShortHoles) {
  constexpr std::uint64_t kBlock = 4096;
  testing::Bytes original(kBlock, 0x01);
  std::vector<ByteRange> holes;
  // The first check that the file system can punch, over the first hole.
  std::vector<ByteRange> punches;
  for (int i = 0; i < 10; ++i) {
    original.resize(original.size() + 2 * kBlock, static_cast<std::uint8_t>('a' + i));
    holes.push_back({original.size(), original.size() + kBlock});
    punches.push_back({original.size() - kBlock, original.size()});
    original.resize(original.size() + kBlock, 0);
  }
  punches.insert(punches.begin(), {holes[0].begin, holes[0].end});
  CharTable table = DefaultSet();
  table[0] = 1;
  platform::StopSignals::Clear();
  const platform::StopSignals signals;
  PunchingHoleTarget file(original, holes);
  file.can_punch = true;
  file.raise_at_read = 2;
  StripOptions options(KernelOfRun().Required());
  options.block_size = kBlock;
  options.read_ahead = false;
  options.stop = &platform::StopSignals::Request();
  const PassReport report = StripPass(file, table, options);
  platform::StopSignals::Clear();
  ASSERT_EQ(report.status, PassStatus::kStopped);
  ASSERT_EQ(report.layout.next_to_read, 3 * kBlock);
  testing::Bytes expected = testing::Filtered(testing::Bytes(original.begin(), original.begin() + 3 * kBlock), table);
  expected.insert(expected.end(), original.begin() + 3 * kBlock, original.end());
  EXPECT_EQ(file.content(), expected);
  ExpectPunches(file, punches, "moved after the stop");
}

}  // namespace
}  // namespace quelbix
