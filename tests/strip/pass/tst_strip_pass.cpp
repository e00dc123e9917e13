// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string_view>
#include <thread>

#include "platform/stop_signals.h"
#include "platform/thread_signals.h"
#include "settings/char_table.h"
#include "strip/earlier_strip.h"
#include "strip/kernels/kernel_table.h"
#include "strip/pass/stopped_pass_message.h"
#include "strip/strip_file.h"
#include "tests/support/memory_target.h"
#include "tests/support/reported_layout.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::Filtered;
using testing::MemoryTarget;
using testing::RandomBytes;
using testing::Slice;

constexpr std::size_t kBlock = 4096;

enum class Reads { kAhead, kInTurn };

PassReport Pass(StripTarget& target, const CharTable& table, std::size_t block = kBlock,
                const platform::StopRequest* stop = nullptr, Reads reads = Reads::kAhead) {
  StripOptions options(KernelOfRun().Required());
  options.block_size = block;
  options.stop = stop;
  options.read_ahead = reads == Reads::kAhead;
  return StripPass(target, table, options);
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
  MemoryTarget in_turn(GetParam().content);
  EXPECT_EQ(Pass(in_turn, table, kBlock, nullptr, Reads::kInTurn).status, PassStatus::kDone);
  EXPECT_EQ(in_turn.content(), Filtered(GetParam().content, table)) << "read in turn";
  MemoryTarget target(GetParam().content);
  const PassReport report = Pass(target, table);
  EXPECT_EQ(report.status, PassStatus::kDone);
  EXPECT_EQ(target.content(), Filtered(GetParam().content, table));
  EXPECT_EQ(report.layout.length, target.content().size());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, StripShapeTest,
    ::testing::Values(
        ShapeCase{"empty", {}}, ShapeCase{"all_allowed", Bytes(5000, 'x')}, ShapeCase{"all_dropped", Bytes(5000, 0)},
        ShapeCase{"one_block", testing::TextWithDrops(kBlock, 1)},
        ShapeCase{"block_minus_one", testing::TextWithDrops(kBlock - 1, 2)},
        ShapeCase{"block_plus_one_kept_last", Concat({testing::TextWithDrops(kBlock, 3), Bytes{'z'}})},
        ShapeCase{"block_plus_one_dropped_last", Concat({testing::TextWithDrops(kBlock, 4), Bytes{0xff}})},
        ShapeCase{"nothing_kept_between_two_blocks", Concat({testing::TextWithDrops(kBlock, 5), Bytes(kBlock, 0x80),
                                                             testing::TextWithDrops(kBlock + 7, 6)})},
        ShapeCase{"all_kept_then_dropped", Concat({Bytes(kBlock, 'a'), Bytes(3, 0), Bytes(kBlock, 'b')})}),
    [](const auto& info) { return std::string(info.param.name); });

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

// The layout the report gives holds, and a rerun finishes the job.
void ExpectLayoutHolds(const Bytes& original, const Bytes& result, const PassReport& report, const CharTable& table) {
  testing::ExpectFileHoldsLayout(original, result, report.layout, table);
  if (!report.changed) {
    EXPECT_EQ(result, original);
  }
  MemoryTarget again(result);
  EXPECT_EQ(Pass(again, table).status, PassStatus::kDone);
  EXPECT_EQ(again.content(), Filtered(original, table));
}

// The one line a user reads names the same offsets the report holds.
void ExpectMessageGivesLayout(const PassReport& report) {
  const std::string message = DescribeStoppedPass(report);
  const std::optional<FileLayout> said = testing::ParseReportedLayout(message);
  ASSERT_TRUE(said.has_value()) << message;
  EXPECT_EQ(said->next_to_read, report.layout.next_to_read) << message;
  EXPECT_EQ(said->stripped_end, report.layout.stripped_end) << message;
  EXPECT_EQ(said->moved, report.layout.moved) << message;
  EXPECT_EQ(said->gap, report.layout.gap) << message;
  EXPECT_EQ(said->length, report.layout.length) << message;
}

struct FaultCase {
  const char* name;
  void (*inject)(MemoryTarget&, int call);
  GapState gap;  // how the gap ends up, for a fault that lands mid-pass
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

const Bytes& FaultContent() {
  static const Bytes content = Concat({testing::TextWithDrops(kBlock, 11), Bytes(100, 0),
                                       testing::TextWithDrops(3 * kBlock + 5, 12), Bytes(kBlock, 'k')});
  return content;
}

class PassFaultTest : public ::testing::TestWithParam<FaultCase> {};

// Each fault is injected at every call it can hit, one run per call.
TEST_P(PassFaultTest, KeepsTheAllowedBytesWhereverItLands) {
  const CharTable table = DefaultSet();
  const Bytes& content = FaultContent();
  bool landed_mid_pass = false;
  for (int call = 0; call < 12; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    MemoryTarget target(content);
    GetParam().inject(target, call);
    const PassReport report = Pass(target, table);
    ExpectLayoutHolds(content, target.content(), report, table);
    if (report.status == PassStatus::kFailed && report.layout.stripped_end > 0 &&
        report.layout.next_to_read < content.size()) {
      landed_mid_pass = true;
      EXPECT_NE(report.failed_call, nullptr);
      EXPECT_EQ(report.layout.gap, GetParam().gap);
      ExpectMessageGivesLayout(report);
    }
  }
  EXPECT_TRUE(landed_mid_pass);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PassFaultTest,
    ::testing::Values(
        FaultCase{"read_once", [](MemoryTarget& t, int call) { t.fail_read_at = call; }, GapState::kClosed},
        FaultCase{"write_once_half_done", [](MemoryTarget& t, int call) { t.fail_writes_from = call; },
                  GapState::kClosed},
        // The rest cannot be read past the bad spot: the gap is punched out.
        FaultCase{"unreadable_spot",
                  [](MemoryTarget& t, int call) {
                    t.bad_offset = static_cast<std::int64_t>(call) * kBlock + 7;
                    t.can_punch = true;
                  },
                  GapState::kFilled},
        // Without punching, the gap is overwritten with a dropped value.
        FaultCase{"unreadable_spot_no_punch",
                  [](MemoryTarget& t, int call) { t.bad_offset = static_cast<std::int64_t>(call) * kBlock + 7; },
                  GapState::kFilled},
        // Every write from there on fails half way: only a punched hole helps.
        FaultCase{"writes_keep_failing",
                  [](MemoryTarget& t, int call) {
                    t.fail_writes_from = call;
                    t.fail_writes_count = 1000;
                    t.can_punch = true;
                  },
                  GapState::kFilled}),
    [](const auto& info) { return std::string(info.param.name); });

// What a run that left a record leaves the next one: it finishes exactly.
void ExpectNextRunFinishes(MemoryTarget& target, const Bytes& original, const CharTable& table) {
  ASSERT_FALSE(target.record().empty());
  StripOptions options(KernelOfRun().Required());
  options.block_size = kBlock;
  const EarlierStrip earlier = FinishEarlierStrip(target, options);
  ASSERT_EQ(earlier.found, EarlierStrip::Found::kFinished);
  EXPECT_EQ(earlier.report.status, PassStatus::kDone) << DescribeStoppedPass(earlier.report);
  EXPECT_EQ(Pass(target, table).status, PassStatus::kDone);
  EXPECT_EQ(target.content(), Filtered(original, table));
  EXPECT_TRUE(target.record().empty());
}

// Neither moving the rest down nor filling the gap works: the record the
// pass kept up to there says where the allowed bytes are.
// Once the gap is wider than a write, the writes trail the read position.
// While the gap is narrow against the copy area, their records reach a copy
// area ahead of the write position, not just up to the read position: else
// each gap's worth of writes needs a record.
TEST(StripPassTest, WritesThatTrailTheReadsNeedARecordOnlyEveryCopyArea) {
  constexpr std::uint64_t kCopyArea = 1 << 20;
  constexpr std::size_t kGap = 2 * kBlock;
  const Bytes content = Concat({Bytes(kGap, 0x01), Bytes(4 << 20, 'a'), Bytes(kBlock, 0x02), Bytes(kBlock, 'b')});
  const CharTable table = DefaultSet();
  MemoryTarget target(content);
  StripOptions options(KernelOfRun().Required());
  options.block_size = kBlock;
  options.copy_area_bytes = kCopyArea;
  options.durable_copy_area_bytes = kCopyArea;
  ASSERT_EQ(StripPass(target, table, options).status, PassStatus::kDone);
  EXPECT_EQ(target.content(), Filtered(content, table));
  // A record per gap's worth would be 4 MiB / 8 KiB = 512.
  EXPECT_LE(target.record_saves(), static_cast<int>(2 * (4 << 20) / (kCopyArea - kGap) + 4));
}

TEST(StripPassTest, AGapThatCanBeNeitherClosedNorFilledKeepsTheRecord) {
  const Bytes content = Concat({Bytes(10, 0), testing::TextWithDrops(3 * kBlock, 13)});
  MemoryTarget target(content);
  target.fail_writes_from = 1;
  target.fail_writes_count = 1000;
  const PassReport report = Pass(target, DefaultSet());
  EXPECT_EQ(report.status, PassStatus::kFailed);
  EXPECT_EQ(report.error, ENOSPC);
  EXPECT_EQ(report.layout.gap, GapState::kStale);
  EXPECT_STREQ(report.repair_call, "write");
  ASSERT_TRUE(report.record_kept);
  const std::string message = DescribeStoppedPass(report);
  EXPECT_NE(message.find("bytes the next run skips (offsets " + std::to_string(report.record_write_at) + "-" +
                         std::to_string(report.record_read_at) + ")"),
            std::string::npos)
      << message;
  target.fail_writes_from = -1;
  ExpectNextRunFinishes(target, content, DefaultSet());
}

// Everything is stripped but the file cannot be cut: the record still
// covers it, and the copy the pass kept past the end, which a plain rerun
// would take for data.
TEST(StripPassTest, AFailedTruncateKeepsTheRecordForTheNextRun) {
  const CharTable table = DefaultSet();
  const Bytes content = Concat({testing::TextWithDrops(2 * kBlock, 15), Bytes(50, 0)});
  MemoryTarget target(content);
  target.fail_truncate = true;
  target.can_punch = true;
  const PassReport report = Pass(target, table);
  EXPECT_EQ(report.status, PassStatus::kFailed);
  EXPECT_STREQ(report.failed_call, "truncate");
  EXPECT_TRUE(report.record_kept);
  target.fail_truncate = false;
  ExpectNextRunFinishes(target, content, table);
}

// With NUL allowed, punching would add allowed bytes: the filler is the
// lowest value the table drops.
TEST(StripPassTest, TheFillerIsADroppedValueWhenNulIsAllowed) {
  CharTable table = DefaultSet();
  table[0] = 1;
  const Bytes content = Concat({Bytes(kBlock, 1), testing::TextWithDrops(3 * kBlock, 16), Bytes(kBlock, 0)});
  MemoryTarget target(content);
  target.bad_offset = 2 * kBlock + 1;
  target.can_punch = true;
  const PassReport report = Pass(target, table);
  ASSERT_EQ(report.layout.gap, GapState::kFilled);
  const Bytes gap = Slice(target.content(), report.layout.GapBegin(), report.layout.GapEnd());
  EXPECT_EQ(gap, Bytes(gap.size(), 1));
  ExpectLayoutHolds(content, target.content(), report, table);
}

// A failed step of the strip's own making is told in terms of the file,
// not by the name of the step.
TEST(StoppedPassMessageTest, SaysWhatFailedInTermsOfTheFile) {
  const struct {
    const char* call;
    int error;
    const char* said;
  } cases[] = {
      {"copy", ENOSPC, "could not copy the bytes about to be overwritten to the file's end: No space left on device"},
      {"record", EIO, "could not save the progress record on the file: Input/output error"},
      {"record", ENOSPC, "the disk has no room for the progress record (No space left on device)"},
      {"reserve", ENOSPC,
       "could not reserve the space the kept bytes take where they fill holes: No space left on device"},
      {"write", ENOSPC, "write failed: No space left on device"},
  };
  for (const auto& c : cases) {
    PassReport report;
    report.status = PassStatus::kFailed;
    report.failed_call = c.call;
    report.error = c.error;
    EXPECT_EQ(DescribeStoppedPass(report), std::string(c.said) + "; the file was not changed") << c.call;
    report.failed_call = "read";
    report.error = EIO;
    report.repair_call = c.call;
    report.repair_error = c.error;
    const std::string joined = std::string(c.call) == "write" ? " when " : ": ";
    EXPECT_NE(DescribeStoppedPass(report).find("putting the file back together stopped" + joined + c.said),
              std::string::npos)
        << DescribeStoppedPass(report);
  }
}

// "Not changed" only when the file is as it was, without a record or copy
// areas; a record's layout names no empty range.
TEST(StoppedPassMessageTest, SaysWhatTheFileKeepsBesideItsBytes) {
  PassReport report;
  report.status = PassStatus::kFailed;
  report.failed_call = "record";
  report.error = EIO;
  report.record_kept = true;
  report.record_original_length = 1000;
  report.length_left = 1400;
  EXPECT_EQ(DescribeStoppedPass(report),
            "could not save the progress record on the file: Input/output error; no byte of the original was "
            "changed, but the file keeps a progress record and has grown by its copy areas to 1400 bytes (offsets "
            "1000-1400), which the next run takes off before it strips the file; run again to finish");
  report.changed = true;
  report.layout.length = 1000;
  report.record_copy_at = 1000;
  report.record_copy_length = 150;
  EXPECT_EQ(DescribeStoppedPass(report),
            "could not save the progress record on the file: Input/output error; the file holds the rest of the "
            "original (offsets 0-1000), then the copy areas (offsets 1000-1400); its bytes at offsets 0-150, which "
            "the strip may have overwritten since, are kept at offsets 1000-1150, and a progress record lets the "
            "next run finish exactly; run again to finish");
}

TEST(StripPassTest, NothingChangedIsSaid) {
  const Bytes content = Concat({Bytes(kBlock, 1), testing::TextWithDrops(kBlock, 17)});
  MemoryTarget target(content);
  target.fail_read_at = 0;
  const PassReport report = Pass(target, DefaultSet());
  EXPECT_FALSE(report.changed);
  EXPECT_EQ(target.content(), content);
  EXPECT_EQ(target.writes(), 0);
}

TEST(StripPassTest, ASignalStopsThePassAtABlockAndClosesTheGap) {
  platform::StopSignals::Clear();
  const platform::StopSignals signals;
  const CharTable table = DefaultSet();
  const Bytes content = Concat({Bytes(kBlock, 1), testing::TextWithDrops(4 * kBlock, 14)});
  MemoryTarget target(content);
  target.raise_at_read = 2;
  const PassReport report = Pass(target, table, kBlock, &platform::StopSignals::Request(), Reads::kInTurn);
  platform::StopSignals::Clear();
  ASSERT_EQ(report.status, PassStatus::kStopped);
  EXPECT_EQ(report.signal_number, SIGTERM);
  EXPECT_EQ(report.layout.next_to_read, 3 * kBlock) << "the block being read when the signal came is finished";
  EXPECT_EQ(report.layout.gap, GapState::kClosed);
  const Bytes rest(content.begin() + 3 * kBlock, content.end());
  EXPECT_EQ(target.content(), Concat({Filtered(Bytes(content.begin(), content.begin() + 3 * kBlock), table), rest}));
}

// Reading ahead, the signal comes while an earlier block is being written:
// the pass stops at a block boundary all the same, and the reader is gone
// before the rest is moved down.
TEST(StripPassTest, ASignalStopsAPassThatReadsAhead) {
  platform::StopSignals::Clear();
  const platform::StopSignals signals;
  const CharTable table = DefaultSet();
  const Bytes content = Concat({Bytes(kBlock, 1), testing::TextWithDrops(8 * kBlock, 15)});
  MemoryTarget target(content);
  target.raise_at_read = 2;
  const PassReport report = Pass(target, table, kBlock, &platform::StopSignals::Request());
  platform::StopSignals::Clear();
  ASSERT_EQ(report.status, PassStatus::kStopped);
  EXPECT_EQ(report.signal_number, SIGTERM);
  EXPECT_LT(report.layout.next_to_read, content.size());
  EXPECT_EQ(report.layout.next_to_read % kBlock, 0u);
  EXPECT_EQ(report.layout.gap, GapState::kClosed);
  const Bytes rest(content.begin() + static_cast<std::ptrdiff_t>(report.layout.next_to_read), content.end());
  EXPECT_EQ(target.content(), Concat({Filtered(Slice(content, 0, report.layout.next_to_read), table), rest}));
}

// With the portable kernel and slow writes, the reader filters blocks the
// pass has not come to yet; what the pass writes, and what a write that
// fails half way leaves, are as when it filters every block itself.
TEST(StripPassTest, BlocksTheReaderFilteredAreKeptExactlyAlsoWhenAWriteFails) {
  const CharTable table = DefaultSet();
  const Bytes content = testing::TextWithDrops(30 * kBlock + 11, 21);
  StripOptions options(*FindKernel("scalar"));
  options.block_size = kBlock;
  for (const int failing_write : {-1, 4, 20}) {
    SCOPED_TRACE("failing write " + std::to_string(failing_write));
    MemoryTarget target(content);
    target.write_delay = std::chrono::milliseconds(2);
    target.fail_writes_from = failing_write;
    const PassReport report = StripPass(target, table, options);
    ExpectLayoutHolds(content, target.content(), report, table);
    if (failing_write < 0) {
      EXPECT_EQ(report.status, PassStatus::kDone);
      EXPECT_EQ(target.content(), Filtered(content, table));
    } else {
      EXPECT_EQ(report.status, PassStatus::kFailed);
      EXPECT_GT(report.layout.next_to_read, 0u);
    }
  }
}

// A read that waits (a stuck network file system) on the reader thread is
// woken by the stop signal that the pass's thread receives.
TEST(StripPassTest, AStopSignalWakesAReadThatWaits) {
  struct ReadThatWaits : MemoryTarget {
    using MemoryTarget::MemoryTarget;
    std::atomic<bool> woken = false;
    std::atomic<int> reads = 0;
    platform::IoResult ReadAt(std::uint8_t* b, std::size_t n, std::uint64_t o) override {
      if (++reads == 3) {
        // Ends early only when a signal comes to this thread.
        woken = ::poll(nullptr, 0, 60'000) < 0 && errno == EINTR;
        return {0, EINTR};
      }
      return MemoryTarget::ReadAt(b, n, o);
    }
  };
  platform::StopSignals::Clear();
  const platform::StopSignals signals;
  const Bytes content = testing::TextWithDrops(8 * kBlock, 16);
  ReadThatWaits target(content);
  std::thread sender([&target] {
    const platform::AllSignalsBlocked blocked;
    while (target.reads < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(::getpid(), SIGTERM);
  });
  const PassReport report = Pass(target, DefaultSet(), kBlock, &platform::StopSignals::Request());
  sender.join();
  platform::StopSignals::Clear();
  EXPECT_TRUE(target.woken);
  EXPECT_EQ(report.status, PassStatus::kStopped);
  EXPECT_EQ(report.signal_number, SIGTERM);
  ExpectLayoutHolds(content, target.content(), report, DefaultSet());
}

// A signal during the repair after a failed write is named beside the
// failure, so the run can end by it.
TEST(StripPassTest, ASignalDuringTheRepairIsNamed) {
  platform::StopSignals::Clear();
  const platform::StopSignals signals;
  const Bytes content = Concat({testing::TextWithDrops(kBlock, 18), testing::TextWithDrops(4 * kBlock, 19)});
  MemoryTarget target(content);
  target.fail_writes_from = 0;
  target.raise_at_read = 2;
  // Read in turn, so that the signal comes after the failed write.
  const PassReport report = Pass(target, DefaultSet(), kBlock, &platform::StopSignals::Request(), Reads::kInTurn);
  platform::StopSignals::Clear();
  EXPECT_STREQ(report.failed_call, "write");
  EXPECT_EQ(report.signal_number, SIGTERM);
  EXPECT_NE(DescribeStoppedPass(report).find("interrupted by signal 15"), std::string::npos);
  ExpectLayoutHolds(content, target.content(), report, DefaultSet());
}

// A second signal asks to stop at once: the rest is not moved, the gap is
// punched out.
TEST(StripPassTest, ASecondSignalFillsTheGapInsteadOfMovingTheRest) {
  const CharTable table = DefaultSet();
  const Bytes content = Concat({Bytes(kBlock, 1), testing::TextWithDrops(6 * kBlock, 18)});
  struct UrgentAfterTwoReads : MemoryTarget {
    using MemoryTarget::MemoryTarget;
    platform::StopRequest* request = nullptr;
    int reads = 0;
    platform::IoResult ReadAt(std::uint8_t* b, std::size_t n, std::uint64_t o) override {
      if (++reads == 3) {
        request->signal_number = SIGINT;
        request->count = 2;
      }
      return MemoryTarget::ReadAt(b, n, o);
    }
  };
  platform::StopRequest request;
  UrgentAfterTwoReads target(content);
  target.request = &request;
  target.can_punch = true;
  // Read in turn, so that the signals come after the first block has left a gap.
  const PassReport report = Pass(target, table, kBlock, &request, Reads::kInTurn);
  EXPECT_EQ(report.signal_number, SIGINT);
  EXPECT_EQ(report.layout.gap, GapState::kFilled);
  EXPECT_EQ(report.layout.moved, 0u);
  EXPECT_EQ(report.layout.GapBegin(), report.layout.stripped_end);
  ExpectLayoutHolds(content, target.content(), report, table);
}

// A file past 4 GiB, made up on the fly: zeros, then a short text tail that
// must land at offset 0.
class HugeTarget : public StripTarget {
 public:
  static constexpr std::uint64_t kZeros = (std::uint64_t{1} << 32) + 12345;
  static constexpr std::string_view kTail = "tail past four GiB";
  std::uint64_t length = kZeros + kTail.size();
  std::string written;

  platform::IoResult ReadAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset) override {
    if (offset >= length) return {0, 0};
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, length - offset));
    const std::size_t zeros =
        offset >= kZeros ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(n, kZeros - offset));
    std::fill_n(buffer, zeros, 0);
    for (std::size_t i = zeros; i < n; ++i) buffer[i] = static_cast<std::uint8_t>(kTail[offset + i - kZeros]);
    return {n, 0};
  }
  platform::IoResult WriteAt(const std::uint8_t* buffer, std::size_t size, std::uint64_t offset) override {
    if (offset + size > written.size()) written.resize(offset + size);
    written.replace(offset, size, reinterpret_cast<const char*>(buffer), size);
    return {size, 0};
  }
  int Truncate(std::uint64_t new_length) override {
    length = new_length;
    return 0;
  }
  platform::Position Size() override { return {length, 0}; }
  int LoadRecord(std::vector<std::uint8_t>&) override { return ENODATA; }
  int SaveRecord(std::span<const std::uint8_t>) override { return 0; }
  int RemoveRecord() override { return 0; }
};

TEST(StripPassTest, PositionsPastFourGiBAreExact) {
  HugeTarget target;
  StripOptions options(KernelOfRun().Required());
  options.block_size = 1 << 20;
  const PassReport report = StripPass(target, DefaultSet(), options);
  EXPECT_EQ(report.status, PassStatus::kDone);
  EXPECT_EQ(report.layout.next_to_read, HugeTarget::kZeros + HugeTarget::kTail.size());
  EXPECT_EQ(target.length, HugeTarget::kTail.size());
  EXPECT_EQ(target.written, HugeTarget::kTail);
}

class StripFileTest : public ::testing::Test {
 protected:
  StripOutcome Strip(const std::string& path) {
    StripOptions options(KernelOfRun().Required());
    options.block_size = kBlock;
    return StripFile(path.c_str(), DefaultSet(), options);
  }
  testing::TempDir dir_;
};

TEST_F(StripFileTest, StripsARegularFileInPlaceAndThroughASymlink) {
  const Bytes content = testing::TextWithDrops(2 * kBlock + 3, 21);
  testing::WriteFile(dir_ / "a", content);
  ASSERT_EQ(::symlink((dir_ / "a").c_str(), (dir_ / "link").c_str()), 0);
  EXPECT_EQ(Strip(dir_ / "link").status, StripStatus::kStripped);
  EXPECT_EQ(testing::ReadFile(dir_ / "a"), Filtered(content, DefaultSet()));
}

struct UnopenableCase {
  const char* name;
  const char* reason;
  friend void PrintTo(const UnopenableCase& c, std::ostream* os) { *os << c.name; }
};

class StripUnopenableTest : public StripFileTest, public ::testing::WithParamInterface<UnopenableCase> {};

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
