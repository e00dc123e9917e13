// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The progress record: a kill at any change of a pass, of its repair or of
// the run that takes it up leaves what the next run finishes exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/stop_signals.h"
#include "settings/char_table.h"
#include "strip/earlier_strip.h"
#include "strip/kernels/kernel_table.h"
#include "strip/pass/stopped_pass_message.h"
#include "strip/pass/strip_pass.h"
#include "strip/record/progress_record.h"
#include "tests/support/memory_target.h"
#include "tests/support/text_like.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::Filtered;
using testing::Killed;
using testing::MemoryTarget;
using testing::PowerCut;

constexpr std::size_t kBlock = 4096;

StripOptions SmallBlocks(const platform::StopRequest* stop = nullptr) {
  StripOptions options(KernelOfRun().Required());
  options.block_size = kBlock;
  options.copy_area_bytes = 2 * kBlock;
  options.durable_copy_area_bytes = 2 * kBlock;
  options.stop = stop;
  return options;
}

// What a later run does: finish what the record tells of, then strip.
void RunAgain(MemoryTarget& target, const CharTable& table) {
  const EarlierStrip earlier = FinishEarlierStrip(target, SmallBlocks());
  if (earlier.found == EarlierStrip::Found::kFinished) {
    ASSERT_EQ(earlier.report.status, PassStatus::kDone);
  }
  ASSERT_EQ(StripPass(target, table, SmallBlocks()).status, PassStatus::kDone);
}

struct ContentCase {
  const char* name;
  Bytes content;
  friend void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }
};

class KillTest : public ::testing::TestWithParam<ContentCase> {};

// The kill lands on each change in turn: every write (half done), copy,
// record save, cut and removal of the first run.
TEST_P(KillTest, AKillAtAnyChangeIsFinishedByTheNextRun) {
  const CharTable table = DefaultSet();
  const Bytes& original = GetParam().content;
  MemoryTarget dry_run(original);
  StripPass(dry_run, table, SmallBlocks());
  ASSERT_EQ(dry_run.content(), Filtered(original, table));
  for (int change = 0; change < dry_run.changes(); ++change) {
    SCOPED_TRACE("killed at change " + std::to_string(change) + " of " + std::to_string(dry_run.changes()));
    MemoryTarget target(original);
    target.kill_at_change = change;
    EXPECT_THROW(StripPass(target, table, SmallBlocks()), Killed);
    target.kill_at_change = -1;
    RunAgain(target, table);
    EXPECT_EQ(target.content(), Filtered(original, table));
    EXPECT_TRUE(target.record().empty());
  }
}

// The same during the repair after a stop signal (a container's SIGTERM,
// then its SIGKILL while the rest is moved down).
TEST_P(KillTest, AKillDuringTheRepairIsFinishedByTheNextRun) {
  const CharTable table = DefaultSet();
  const Bytes& original = GetParam().content;
  platform::StopSignals::Clear();
  const platform::StopSignals signals;
  for (int change = 0;; ++change) {
    SCOPED_TRACE("killed at change " + std::to_string(change));
    MemoryTarget target(original);
    target.raise_at_read = 3;
    target.kill_at_change = change;
    bool killed = false;
    try {
      StripPass(target, table, SmallBlocks(&platform::StopSignals::Request()));
    } catch (const Killed&) {
      killed = true;
    }
    platform::StopSignals::Clear();
    target.kill_at_change = -1;
    target.raise_at_read = -1;
    RunAgain(target, table);
    EXPECT_EQ(target.content(), Filtered(original, table));
    if (!killed) break;
  }
}

// A power cut at any change of the pass, with any part of what the page
// cache held since the last sync lost: the next run finishes exactly, or,
// where it cannot tell which of the two slots holds, refuses with the file
// as it is; nothing is ever lost or repeated.
TEST_P(KillTest, APowerCutAtAnyChangeIsFinishedByTheNextRun) {
  const CharTable table = DefaultSet();
  const Bytes& original = GetParam().content;
  MemoryTarget dry_run(original);
  StripPass(dry_run, table, SmallBlocks());
  for (int change = 0; change < dry_run.changes(); ++change) {
    MemoryTarget target(original);
    target.kill_at_change = change;
    EXPECT_THROW(StripPass(target, table, SmallBlocks()), Killed);
    for (const PowerCut cut : {PowerCut::kNothingSinceSync, PowerCut::kRecordOnly, PowerCut::kDataOnly,
                               PowerCut::kEveryOtherBlock, PowerCut::kEveryOtherBlockAndRecord}) {
      SCOPED_TRACE("power cut at change " + std::to_string(change) + " of " + std::to_string(dry_run.changes()) +
                   ", kind " + std::to_string(static_cast<int>(cut)));
      MemoryTarget after(target.AfterPowerCut(cut));
      const EarlierStrip earlier = FinishEarlierStrip(after, SmallBlocks());
      ASSERT_NE(earlier.found, EarlierStrip::Found::kRefused) << earlier.refusal;
      if (earlier.found == EarlierStrip::Found::kFinished) {
        ASSERT_EQ(earlier.report.status, PassStatus::kDone) << DescribeStoppedPass(earlier.report);
      }
      ASSERT_EQ(StripPass(after, table, SmallBlocks()).status, PassStatus::kDone);
      EXPECT_EQ(after.content(), Filtered(original, table));
      EXPECT_TRUE(after.record().empty());
    }
  }
}

// A daemon that logs to the file appends while no strip runs: the next run
// finishes the interrupted strip, moves what was appended down behind its
// result, and strips it too; a kill while it does so is finished in turn.
TEST_P(KillTest, BytesAppendedAfterAKillFollowTheResult) {
  const CharTable table = DefaultSet();
  const Bytes& original = GetParam().content;
  const Bytes appended = testing::LettersDropping(5000, 30, 9);
  Bytes whole = original;
  whole.insert(whole.end(), appended.begin(), appended.end());
  MemoryTarget dry_run(original);
  StripPass(dry_run, table, SmallBlocks());
  int refused = 0;
  for (int change = 0; change < dry_run.changes(); ++change) {
    SCOPED_TRACE("killed at change " + std::to_string(change) + " of " + std::to_string(dry_run.changes()));
    MemoryTarget target(original);
    target.kill_at_change = change;
    EXPECT_THROW(StripPass(target, table, SmallBlocks()), Killed);
    target.kill_at_change = -1;
    target.Append(appended);
    const Bytes left = target.content();
    const EarlierStrip earlier = FinishEarlierStrip(target, SmallBlocks());
    if (earlier.found == EarlierStrip::Found::kRefused) {
      // Before the copy areas exist, or after the cut: what was appended
      // cannot be told from what the strip left, so nothing is changed.
      EXPECT_NE(earlier.refusal.find("the file was not changed"), std::string::npos) << earlier.refusal;
      EXPECT_EQ(target.content(), left);
      ++refused;
      continue;
    }
    if (earlier.found == EarlierStrip::Found::kFinished) {
      ASSERT_EQ(earlier.report.status, PassStatus::kDone) << DescribeStoppedPass(earlier.report);
    }
    ASSERT_EQ(StripPass(target, table, SmallBlocks()).status, PassStatus::kDone);
    EXPECT_EQ(target.content(), Filtered(whole, table));
    EXPECT_TRUE(target.record().empty());
  }
  // A file whose result the record holds whole never has copy areas.
  if (original.size() > kInlineCopyBytes) {
    EXPECT_LT(refused, dry_run.changes() / 2) << "most kills leave the copy areas made";
  }
}

// Until the file has grown by its copy areas the rest of the strip may
// choose them again: a run under a file-size limit at the file's size then
// keeps its copies in the record, as a pass under it does. Once they
// exist, it refuses with the file as it was.
TEST_P(KillTest, AKillIsFinishedUnderAFileSizeLimitAtTheFilesSize) {
  const CharTable table = DefaultSet();
  const Bytes& original = GetParam().content;
  MemoryTarget dry_run(original);
  StripPass(dry_run, table, SmallBlocks());
  for (int change = 0; change < dry_run.changes(); ++change) {
    SCOPED_TRACE("killed at change " + std::to_string(change) + " of " + std::to_string(dry_run.changes()));
    MemoryTarget target(original);
    target.kill_at_change = change;
    EXPECT_THROW(StripPass(target, table, SmallBlocks()), Killed);
    target.kill_at_change = -1;
    const bool grown = target.content().size() > original.size();
    const Bytes left = target.content();
    target.file_size_limit = original.size();
    const EarlierStrip earlier = FinishEarlierStrip(target, SmallBlocks());
    if (grown && earlier.found == EarlierStrip::Found::kFinished && earlier.report.status == PassStatus::kFailed) {
      EXPECT_FALSE(earlier.report.refusal.empty());
      EXPECT_EQ(target.content(), left);
      target.file_size_limit = std::numeric_limits<std::uint64_t>::max();
    } else if (earlier.found == EarlierStrip::Found::kFinished) {
      EXPECT_EQ(earlier.report.status, PassStatus::kDone) << DescribeStoppedPass(earlier.report);
    }
    RunAgain(target, table);
    EXPECT_EQ(target.content(), Filtered(original, table));
    EXPECT_TRUE(target.record().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Contents, KillTest,
    ::testing::Values(ContentCase{"text_4_percent_dropped", testing::LettersDropping(9 * kBlock + 123, 25, 1)},
                      ContentCase{"nearly_clean", testing::LettersDropping(9 * kBlock + 77, 1000, 2)},
                      ContentCase{"random", testing::RandomBytes(9 * kBlock + 5, 3)},
                      ContentCase{"tiny", testing::LettersDropping(100, 7, 4)}),
    [](const auto& info) { return std::string(info.param.name); });

// A run killed while it takes up an earlier run's record leaves a record
// that the run after it takes up; also while it moves down what another
// program appended since.
TEST(StripRecordTest, AKillWhileFinishingAnEarlierStripIsFinishedInTurn) {
  const CharTable table = DefaultSet();
  const Bytes original = testing::LettersDropping(12 * kBlock + 9, 40, 5);
  MemoryTarget first(original);
  first.kill_at_change = 9;
  EXPECT_THROW(StripPass(first, table, SmallBlocks()), Killed);
  for (const Bytes& appended : {Bytes{}, testing::LettersDropping(3 * kBlock + 11, 20, 6)}) {
    Bytes whole = original;
    whole.insert(whole.end(), appended.begin(), appended.end());
    for (int change = 0; change < 60; ++change) {
      SCOPED_TRACE(std::to_string(appended.size()) + " bytes appended, second run killed at change " +
                   std::to_string(change));
      MemoryTarget target(first.content());
      ASSERT_EQ(target.SaveRecord(first.record()), 0);
      target.Append(appended);
      target.kill_at_change = change;
      try {
        RunAgain(target, table);
      } catch (const Killed&) {
      }
      target.kill_at_change = -1;
      RunAgain(target, table);
      EXPECT_EQ(target.content(), Filtered(whole, table));
    }
  }
}

// The interrupted strip is finished with the set it began with; the set in
// force then strips what that set kept.
TEST(StripRecordTest, TheInterruptedStripKeepsTheSetItBeganWith) {
  const CharTable before = DefaultSet();
  CharTable after = DefaultSet();
  after['q'] = 0;
  after[0x01] = 1;  // allowed now, but the interrupted strip dropped it
  const Bytes original = testing::LettersDropping(10 * kBlock, 30, 6);
  MemoryTarget target(original);
  target.kill_at_change = 12;
  EXPECT_THROW(StripPass(target, before, SmallBlocks()), Killed);
  target.kill_at_change = -1;
  RunAgain(target, after);
  EXPECT_EQ(target.content(), Filtered(Filtered(original, before), after));
}

// Another program rewrote the file after the kill: the record does not fit
// and is never applied.
TEST(StripRecordTest, ARecordThatNoLongerFitsTheFileIsRefusedWithTheFileUnchanged) {
  const Bytes original = testing::LettersDropping(10 * kBlock, 30, 7);
  MemoryTarget killed(original);
  killed.kill_at_change = 8;
  EXPECT_THROW(StripPass(killed, DefaultSet(), SmallBlocks()), Killed);
  const Bytes rewritten = testing::LettersDropping(3 * kBlock, 30, 8);
  MemoryTarget target(rewritten);
  ASSERT_EQ(target.SaveRecord(killed.record()), 0);
  const EarlierStrip earlier = FinishEarlierStrip(target, SmallBlocks());
  EXPECT_EQ(earlier.found, EarlierStrip::Found::kRefused);
  EXPECT_NE(earlier.refusal.find("it was changed since an interrupted strip"), std::string::npos) << earlier.refusal;
  EXPECT_EQ(target.record(), killed.record()) << "kept, for --drop-record to remove";
  EXPECT_EQ(target.content(), rewritten);
}

// A slot as the first release wrote it: no mode, no hashes, a longer
// inline copy, the same checksum.
std::vector<std::uint8_t> Format1Image(const StripRecord& record) {
  std::vector<std::uint8_t> slot(kRecordSlotBytes, 0);
  std::size_t at = 0;
  const auto word = [&](std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) slot[at++] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  for (const char c : std::string_view("QLBXSTRP")) slot[at++] = static_cast<std::uint8_t>(c);
  word(1, 4);
  word(static_cast<std::uint32_t>(record.stage), 4);
  for (const std::uint64_t value :
       {record.sequence, record.original_length, record.copy_area_bytes, record.read_at, record.write_at,
        record.copy_length, record.copy_at, record.file.file_system, record.file.inode, record.file.generation})
    word(value, 8);
  for (std::size_t byte = 0; byte < 32; ++byte) {
    std::uint8_t bits = 0;
    for (std::size_t bit = 0; bit < 8; ++bit) bits |= (record.table[byte * 8 + bit] != 0 ? 1 : 0) << bit;
    slot[at++] = bits;
  }
  const std::size_t inline_length = record.copy_at == kCopyInRecord ? record.inline_copy.size() : 0;
  word(inline_length, 4);
  for (std::size_t i = 0; i < inline_length; ++i) slot[at++] = record.inline_copy[i];
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (std::size_t i = 0; i < kRecordSlotBytes - 8; ++i) hash = (hash ^ slot[i]) * 0x100000001b3ULL;
  at = kRecordSlotBytes - 8;
  word(hash, 8);
  std::vector<std::uint8_t> image(kRecordImageBytes, 0);
  std::copy(slot.begin(), slot.end(),
            image.begin() + static_cast<std::ptrdiff_t>((record.sequence % 2) * kRecordSlotBytes));
  return image;
}

// A record of the first release met after an upgrade is finished exactly,
// as that release would have: by its positions, for the same file.
TEST(StripRecordTest, ARecordOfTheFirstFormatIsStillFinished) {
  const Bytes original = testing::LettersDropping(10 * kBlock, 30, 9);
  for (int change = 4; change <= 12; change += 4) {
    SCOPED_TRACE(change);
    MemoryTarget killed(original);
    killed.kill_at_change = change;
    EXPECT_THROW(StripPass(killed, DefaultSet(), SmallBlocks()), Killed);
    const std::optional<StripRecord> record = ReadImage(killed.record()).record;
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(record->format, kRecordFormat);
    ASSERT_TRUE(killed.SaveRecord(Format1Image(*record)) == 0);
    const std::optional<StripRecord> old = ReadImage(killed.record()).record;
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->format, 1u);
    EXPECT_EQ(old->read_at, record->read_at);
    const EarlierStrip earlier = FinishEarlierStrip(killed, SmallBlocks());
    EXPECT_EQ(earlier.found, EarlierStrip::Found::kFinished);
    EXPECT_EQ(killed.content(), Filtered(original, DefaultSet()));
  }
}

TEST(StripRecordTest, ATornSlotIsReadAsTheOneBeforeIt) {
  StripRecord first;
  first.sequence = 7;
  first.original_length = 1000;
  first.read_at = 400;
  first.write_at = 300;
  first.table = DefaultSet();
  first.inline_copy = {1, 2, 3};
  first.copy_length = 3;
  StripRecord second = first;
  second.sequence = 8;
  second.read_at = 500;
  RecordImage image;
  image.Put(first);
  image.Put(second);
  ASSERT_EQ(ReadImage(image.bytes()).record->read_at, 500u);
  std::vector<std::uint8_t> torn(image.bytes().begin(), image.bytes().end());
  torn[(second.sequence % 2) * kRecordSlotBytes + 40] ^= 0xff;
  const ImageContents contents = ReadImage(torn);
  EXPECT_TRUE(contents.beside_damage) << "the torn slot is told apart from an empty one";
  const std::optional<StripRecord>& found = contents.record;
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->sequence, 7u);
  EXPECT_EQ(found->read_at, 400u);
  EXPECT_EQ(found->inline_copy, first.inline_copy);
  EXPECT_EQ(found->table, DefaultSet());
}

// Anyone who may write a file may write its attribute: a record whose copy
// lies anywhere but in the copy areas is not a record.
TEST(StripRecordTest, ARecordWithItsCopyOutsideTheAreasIsRefused) {
  StripRecord base;
  base.original_length = 1 << 20;
  base.copy_area_bytes = 1 << 16;
  base.read_at = 1000;
  base.write_at = 900;
  base.copy_length = 4096;
  base.copy_at = base.original_length;
  ASSERT_TRUE(DecodeSlot(EncodeSlot(base)).has_value());
  struct Case {
    const char* name;
    void (*spoil)(StripRecord&);
  };
  const Case cases[] = {
      {"copy inside the file", [](StripRecord& r) { r.copy_at = 0; }},
      {"copy far past the end", [](StripRecord& r) { r.copy_at = std::uint64_t{1} << 40; }},
      {"areas larger than the file", [](StripRecord& r) { r.copy_area_bytes = r.original_length + 1; }},
      {"a length that overflows",
       [](StripRecord& r) {
         r.original_length = ~std::uint64_t{0} - 10;
         r.copy_at = r.original_length;
       }},
      {"copy longer than an area", [](StripRecord& r) { r.copy_length = r.copy_area_bytes + 1; }},
      {"write past read", [](StripRecord& r) { r.write_at = r.read_at + 1; }},
  };
  for (const Case& c : cases) {
    StripRecord spoilt = base;
    c.spoil(spoilt);
    EXPECT_FALSE(DecodeSlot(EncodeSlot(spoilt)).has_value()) << c.name;
  }
}

// The length alone tells whether anything was added or cut: a record names
// the original's length, that with both copy areas once it may have made
// them, and the result's once all is read.
TEST(StripRecordTest, ALengthFitsOnlyWhereTheStripCanHaveLeftIt) {
  StripRecord record;
  record.original_length = 1000;
  record.copy_area_bytes = 100;
  record.read_at = 1000;
  record.write_at = 600;
  const struct {
    bool areas_made;
    std::uint64_t length;
    LengthFit fit;
  } cases[] = {
      {false, 1000, LengthFit::kFits},       {false, 600, LengthFit::kCutAlready},
      {false, 1001, LengthFit::kAppendedTo}, {false, 1200, LengthFit::kAppendedTo},
      {false, 700, LengthFit::kCut},         {false, 0, LengthFit::kCut},
      {true, 1000, LengthFit::kFits},        {true, 1200, LengthFit::kFits},
      {true, 1100, LengthFit::kCut},         {true, 1201, LengthFit::kAppendedTo},
  };
  for (const auto& c : cases) {
    record.areas_made = c.areas_made;
    EXPECT_EQ(FitOfLength(record, c.length), c.fit) << c.areas_made << " " << c.length;
  }
}

TEST(StripRecordTest, ARecordIsOfItsOwnFileWhateverDeviceItIsOn) {
  StripRecord record;
  record.file = {1, 2, 3, 0};
  EXPECT_TRUE(RecordIsOfFile(record, {1, 2, 3, 0}));
  EXPECT_FALSE(RecordIsOfFile(record, {1, 9, 3, 0})) << "another inode";
  EXPECT_FALSE(RecordIsOfFile(record, {1, 2, 4, 0})) << "a reused inode number";
  EXPECT_TRUE(RecordIsOfFile(record, {7, 2, 3, 0})) << "the same disk on another device";
}

}  // namespace
}  // namespace quelbix
