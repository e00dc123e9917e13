/*
 * Checks the in-place strip at two levels. StripPass runs over targets held in memory, which can
 * be told to fail a read, a write or the truncate, or to raise a signal, and the result is
 * compared with Filtered, a separate reference. StripFile then runs on real paths, including ones
 * it must refuse. After a failed or interrupted pass, the target must hold the stripped form of
 * the first bytes_read bytes followed by the untouched rest; the damaged status covers the cases
 * where the pass could not leave the file in order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

#include "filter/char_table.h"
#include "filter/strip_file.h"
#include "platform/stop_signals.h"
#include "tests/support/memory_target.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::MemoryTarget;
using testing::Filtered;
using testing::RandomBytes;

// Small enough that samples of a few blocks cross several block boundaries.
constexpr std::size_t kBlock = 4096;

// Text with a sprinkling of bytes the default set drops.
Bytes Sample(std::size_t size, std::uint32_t seed) {
  Bytes bytes = RandomBytes(size, seed);
  // Values divisible by 4, about a quarter, stay as they are, and the others become lowercase
  // letters. So 7 turns into 'h', while 8 remains a control character that the default set drops.
  for (auto& b : bytes)
    if (b % 4 != 0) b = static_cast<std::uint8_t>('a' + b % 26);
  return bytes;
}

// The buffer and options.block_size both come from block, so the pass is never told of more room
// than the buffer has. A null stop runs the pass without a stop flag.
PassReport Pass(MemoryTarget& target, const CharTable& table, std::size_t block = kBlock,
                const platform::StopFlag* stop = nullptr) {
  Bytes buffer(block);
  StripOptions options;
  options.block_size = block;
  options.stop = stop;
  return StripPass(target, table, buffer.data(), options);
}

struct ShapeCase {
  const char* name;
  Bytes content;
  friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class StripShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(StripShapeTest, KeepsExactlyTheAllowedBytesInOrder) {
  const CharTable table = DefaultSet();
  MemoryTarget target(GetParam().content);
  const PassReport report = Pass(target, table);
  EXPECT_EQ(report.status, PassStatus::kDone);
  EXPECT_EQ(target.content(), Filtered(GetParam().content, table));
  // The target's own size is compared, so a pass that moved the bytes but left the old tail in
  // place would fail.
  EXPECT_EQ(report.final_length, target.content().size());
}

// The shapes put the edges of kept runs on and around block boundaries. In the last one, 8195
// bytes are read as 4096, 4096 and 3: the second block loses its three zeros, so every 'b' moves
// down by three and 8192 bytes remain. With a whole dropped block in the middle, the write
// position stands still for one read.
INSTANTIATE_TEST_SUITE_P(
    Shapes, StripShapeTest,
    ::testing::Values(
        ShapeCase{"empty", {}}, ShapeCase{"all_allowed", Bytes(5000, 'x')},
        ShapeCase{"all_dropped", Bytes(5000, 0)}, ShapeCase{"one_block", Sample(kBlock, 1)},
        ShapeCase{"block_minus_one", Sample(kBlock - 1, 2)},
        ShapeCase{"block_plus_one_kept_last", Concat({Sample(kBlock, 3), Bytes{'z'}})},
        ShapeCase{"block_plus_one_dropped_last", Concat({Sample(kBlock, 4), Bytes{0xff}})},
        ShapeCase{"nothing_kept_between_two_blocks",
                  Concat({Sample(kBlock, 5), Bytes(kBlock, 0x80), Sample(kBlock + 7, 6)})},
        ShapeCase{"all_kept_then_dropped", Concat({Bytes(kBlock, 'a'), Bytes(3, 0), Bytes(kBlock, 'b')})}),
    [](const auto& info) { return std::string(info.param.name); });

// The kept values include 0 and 0xfe, the latter being a byte that would index out of range if it
// were taken as signed. The entries 2, 255 and 1 must all count as allowed.
TEST(StripPassTest, EveryNonZeroEntryKeepsItsByte) {
  CharTable table{};
  table['A'] = 2;
  table[0] = 255;
  table[0xfe] = 1;
  const Bytes content = RandomBytes(3 * kBlock + 11, 9);
  MemoryTarget target(content);
  Pass(target, table);
  EXPECT_EQ(target.content(), Filtered(content, table));
}

// Reads and writes are counted from 0, so 1 in fail_read_at means the second block; -1 leaves that
// fault out.
struct FaultCase {
  const char* name;
  int fail_read_at;
  int fail_writes_from;
  PassStatus expected;
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class StripFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Whatever fails, the file ends as the stripped part followed by the rest
// unchanged, so stripping it again gives the full result.
TEST_P(StripFaultTest, LosesNoAllowedByte) {
  const FaultCase& c = GetParam();
  const CharTable table = DefaultSet();
  // The 100 zeros guarantee a gap between the write and read positions from the second block on,
  // so a failure after them leaves a rest that has to be moved down.
  const Bytes content = Concat({Sample(kBlock, 11), Bytes(100, 0), Sample(3 * kBlock + 5, 12)});
  MemoryTarget target(content);
  target.fail_read_at = c.fail_read_at;
  target.fail_writes_from = c.fail_writes_from;
  const PassReport report = Pass(target, table);
  ASSERT_EQ(report.status, c.expected);
  EXPECT_NE(report.error, 0);

  // bytes_read divides the original: what lies before it must appear filtered, and what lies after
  // it byte for byte. A wrong count would show as lost or repeated bytes at the seam.
  const Bytes original_rest(content.begin() + static_cast<std::ptrdiff_t>(report.bytes_read), content.end());
  const Bytes stripped_part =
      Filtered(Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(report.bytes_read)), table);
  EXPECT_EQ(target.content(), Concat({stripped_part, original_rest}));

  // Filtering bytes that are already filtered changes nothing, so a second pass over the mixed
  // content must equal one complete pass over the original.
  MemoryTarget again(target.content());
  EXPECT_EQ(Pass(again, table).status, PassStatus::kDone);
  EXPECT_EQ(again.content(), Filtered(content, table));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StripFaultTest,
    ::testing::Values(FaultCase{"read_of_second_block", 1, -1, PassStatus::kFailed},
                      FaultCase{"read_of_fourth_block", 3, -1, PassStatus::kFailed},
                      FaultCase{"first_write_once", -1, 0, PassStatus::kFailed},
                      FaultCase{"second_write_once", -1, 1, PassStatus::kFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StripPassTest, AWriteThatKeepsFailingIsReportedAsDamage) {
  // The ten leading zeros mean that everything kept after them has to move, so the pass cannot
  // finish without writing.
  const Bytes content = Concat({Bytes(10, 0), Sample(3 * kBlock, 13)});
  MemoryTarget target(content);
  target.fail_writes_from = 0;
  // With this many failures in a row, the writes that would close the gap fail as well, unlike in
  // the fault cases above, where the file could still be put in order.
  target.fail_writes_count = 1000;
  const PassReport report = Pass(target, DefaultSet());
  EXPECT_EQ(report.status, PassStatus::kDamaged);
  EXPECT_EQ(report.error, ENOSPC);
}

// Everything is stripped but the tail cannot be cut off: what is left past the
// new length is stale, and the report says where it starts.
TEST(StripPassTest, AFailedTruncateIsReportedAsDamageAfterTheStrippedContent) {
  const CharTable table = DefaultSet();
  // The trailing zeros are dropped, so the result is surely shorter than the file and the truncate
  // is needed.
  const Bytes content = Concat({Sample(2 * kBlock, 15), Bytes(50, 0)});
  MemoryTarget target(content);
  target.fail_truncate = true;
  const PassReport report = Pass(target, table);
  EXPECT_EQ(report.status, PassStatus::kDamaged);
  EXPECT_EQ(std::string(report.failed_call), "truncate");
  const Bytes stripped = Filtered(content, table);
  EXPECT_EQ(report.final_length, stripped.size());
  EXPECT_EQ(Bytes(target.content().begin(), target.content().begin() + static_cast<std::ptrdiff_t>(stripped.size())),
            stripped);
}

TEST(StripPassTest, ASignalStopsThePassAtABlockAndClosesTheGap) {
  // The stop flag is shared by the whole process: a signal left from earlier would end this pass
  // too soon, and the second Clear keeps this one from reaching later tests.
  platform::StopSignals::Clear();
  // Must exist before the read that raises SIGTERM, whose default action would end the test
  // program.
  const platform::StopSignals signals;
  const CharTable table = DefaultSet();
  // The first block is dropped whole, so when the pass stops there is a gap of at least 4096 bytes
  // to close.
  const Bytes content = Concat({Bytes(kBlock, 1), Sample(4 * kBlock, 14)});
  MemoryTarget target(content);
  target.raise_at_read = 2;
  const PassReport report = Pass(target, table, kBlock, &platform::StopSignals::Flag());
  platform::StopSignals::Clear();
  ASSERT_EQ(report.status, PassStatus::kInterrupted);
  EXPECT_EQ(report.signal_number, SIGTERM);
  EXPECT_EQ(report.bytes_read, 3 * kBlock) << "the block being read when the signal came is finished";
  const Bytes rest(content.begin() + 3 * kBlock, content.end());
  EXPECT_EQ(target.content(),
            Concat({Filtered(Bytes(content.begin(), content.begin() + 3 * kBlock), table), rest}));
}

// A file past 4 GiB, made up on the fly: zeros, then a short text tail that
// must land at offset 0.
class HugeTarget : public StripTarget {
 public:
  // An offset cut to 32 bits would turn this into 12345, so such a mistake cannot go unnoticed.
  static constexpr std::uint64_t kZeros = (std::uint64_t{1} << 32) + 12345;
  static constexpr std::string_view kTail = "tail past four GiB";
  std::uint64_t length = kZeros + kTail.size();
  // Holds only what the pass writes, which keeps the four gigabytes of zeros out of memory.
  std::string written;

  platform::IoResult ReadAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset) override {
    // Reports the end of the file, and also keeps length - offset below from wrapping around.
    if (offset >= length) return {0, 0};
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, length - offset));
    // Splits a read that straddles the end of the zeros. With blocks of 1 MiB, the last read
    // starts at 4 GiB and gets 12363 bytes: 12345 zeros, then the 18 bytes of the tail, whose
    // index starts at 0.
    const std::size_t zeros =
        offset >= kZeros ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(n, kZeros - offset));
    std::fill_n(buffer, zeros, 0);
    for (std::size_t i = zeros; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(kTail[offset + i - kZeros]);
    return {n, 0};
  }
  platform::IoResult WriteAt(const std::uint8_t* buffer, std::size_t size, std::uint64_t offset) override {
    // A write at a wrong offset lengthens the string, so it shows in the comparison with kTail.
    if (offset + size > written.size()) written.resize(offset + size);
    written.replace(offset, size, reinterpret_cast<const char*>(buffer), size);
    return {size, 0};
  }
  int Truncate(std::uint64_t new_length) override {
    // Leaves written alone, so the test sees the cut and the written bytes separately.
    length = new_length;
    return 0;
  }
};

TEST(StripPassTest, PositionsPastFourGiBAreExact) {
  HugeTarget target;
  Bytes buffer(1 << 20);
  StripOptions options;
  options.block_size = buffer.size();
  const PassReport report = StripPass(target, DefaultSet(), buffer.data(), options);
  EXPECT_EQ(report.status, PassStatus::kDone);
  EXPECT_EQ(report.bytes_read, HugeTarget::kZeros + HugeTarget::kTail.size());
  EXPECT_EQ(target.length, HugeTarget::kTail.size());
  EXPECT_EQ(target.written, HugeTarget::kTail);
}

class StripFileTest : public ::testing::Test {
 protected:
  StripOutcome Strip(const std::string& path) {
    StripOptions options;
    options.block_size = kBlock;
    return StripFile(path.c_str(), DefaultSet(), options);
  }
  testing::TempDir dir_;
};

TEST_F(StripFileTest, StripsARegularFileInPlaceAndThroughASymlink) {
  const Bytes content = Sample(2 * kBlock + 3, 21);
  testing::WriteFile(dir_ / "a", content);
  ASSERT_EQ(::symlink((dir_ / "a").c_str(), (dir_ / "link").c_str()), 0);
  // The strip is given the link but the result is read from the file behind it, so replacing the
  // link with a new file would not pass.
  EXPECT_EQ(Strip(dir_ / "link").status, StripStatus::kStripped);
  EXPECT_EQ(testing::ReadFile(dir_ / "a"), Filtered(content, DefaultSet()));
}

struct UnopenableCase {
  const char* name;
  const char* reason;
  friend void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }
};

class StripUnopenableTest : public StripFileTest,
                            public ::testing::WithParamInterface<UnopenableCase> {};

// The case's name selects what is placed at the path; "missing" places nothing. An open that
// creates files would make "nowhere" through the dangling link, and a blocking open could wait
// forever on the FIFO.
TEST_P(StripUnopenableTest, RefusesWithoutCreatingOrBlocking) {
  const std::string path = dir_ / "target";
  const std::string kind = GetParam().name;
  if (kind == "folder") ::mkdir(path.c_str(), 0755);
  if (kind == "fifo") ::mkfifo(path.c_str(), 0644);
  if (kind == "dangling_symlink") ::symlink((dir_ / "nowhere").c_str(), path.c_str());
  const StripOutcome outcome = Strip(path);
  EXPECT_EQ(outcome.status, StripStatus::kCannotOpen);
  EXPECT_EQ(outcome.message, GetParam().reason);
  EXPECT_FALSE(testing::Exists(dir_ / "nowhere"));
  // Also holds for the dangling link, so Exists has to look at the link itself and not at where it
  // points.
  EXPECT_EQ(testing::Exists(path), kind != "missing");
}

INSTANTIATE_TEST_SUITE_P(Paths, StripUnopenableTest,
                         ::testing::Values(UnopenableCase{"missing", "No such file or directory"},
                                           UnopenableCase{"folder", "Is a directory"},
                                           UnopenableCase{"fifo", "not a regular file"},
                                           UnopenableCase{"dangling_symlink", "No such file or directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelbix
