// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The pass in UTF-8 mode: whatever stops it (a block's end, a kill at any
// change, a power cut, a stop signal and its repair), no character is ever
// split, and the next run finishes with the mode the strip began in.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/stop_signals.h"
#include "settings/char_table.h"
#include "strip/earlier_strip.h"
#include "strip/kernels/kernel_table.h"
#include "strip/kernels/utf8_kernels.h"
#include "strip/pass/stopped_pass_message.h"
#include "strip/pass/strip_pass.h"
#include "tests/support/memory_target.h"
#include "tests/support/text_like.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::Killed;
using testing::MemoryTarget;
using testing::PowerCut;

constexpr std::size_t kBlock = 4096;

StripOptions Utf8Options(const KernelInfo& kernel, const platform::StopRequest* stop = nullptr) {
  StripOptions options(kernel);
  options.utf8 = true;
  options.block_size = kBlock;
  options.copy_area_bytes = 2 * kBlock;
  options.durable_copy_area_bytes = 2 * kBlock;
  options.stop = stop;
  return options;
}

// What the whole file strips to, by the scalar reference in one call.
Bytes Expected(const Bytes& original, const CharTable& table) {
  Bytes out(original.size());
  const Utf8Stripped stripped = StripUtf8Scalar(original.data(), original.size(), out.data(), table, true);
  out.resize(stripped.kept);
  return out;
}

// Text of 1 to 4-byte characters with an ill-formed byte now and then and
// C1 controls, so that blocks of any size end inside characters.
Bytes MixedText(std::size_t size, std::uint32_t seed) {
  return testing::PiecesAtRandom(size,
                                 {"a", "word ", "\n", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xc2\x85",
                                  "\xed\xa0\x80", "\xff", "\xe2\x82", "\x01", "\xef\xbb\xbf"},
                                 {20, 20, 4, 8, 8, 8, 1, 1, 1, 1, 1, 1}, seed);
}

void RunAgain(MemoryTarget& target, const CharTable& table, const KernelInfo& kernel) {
  const EarlierStrip earlier = FinishEarlierStrip(target, Utf8Options(kernel));
  ASSERT_NE(earlier.found, EarlierStrip::Found::kRefused) << earlier.refusal;
  if (earlier.found == EarlierStrip::Found::kFinished) {
    ASSERT_EQ(earlier.report.status, PassStatus::kDone) << DescribeStoppedPass(earlier.report);
  }
  ASSERT_EQ(StripPass(target, table, Utf8Options(kernel)).status, PassStatus::kDone);
}

TEST(Utf8PassTest, KeepsExactlyTheCharactersAcrossEveryBlockEnd) {
  const CharTable table = DefaultSet();
  for (const KernelInfo& kernel : SupportedKernels()) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{3}, kBlock - 1, kBlock + 2, 5 * kBlock + 3}) {
      SCOPED_TRACE(std::string(kernel.name) + ", " + std::to_string(size) + " bytes");
      const Bytes original = MixedText(size, static_cast<std::uint32_t>(size));
      MemoryTarget target(original);
      ASSERT_EQ(StripPass(target, table, Utf8Options(kernel)).status, PassStatus::kDone);
      EXPECT_EQ(target.content(), Expected(original, table));
    }
  }
}

// A kill at each change, a power cut losing any part of what was not
// synced: the next run, in byte mode or not, finishes in UTF-8 mode.
TEST(Utf8PassTest, AKillOrAPowerCutAtAnyChangeIsFinishedInUtf8Mode) {
  const CharTable table = DefaultSet();
  const KernelInfo& kernel = KernelOfRun().Required();
  const Bytes original = MixedText(9 * kBlock + 7, 11);
  MemoryTarget dry_run(original);
  StripPass(dry_run, table, Utf8Options(kernel));
  ASSERT_EQ(dry_run.content(), Expected(original, table));
  for (int change = 0; change < dry_run.changes(); ++change) {
    MemoryTarget target(original);
    target.kill_at_change = change;
    EXPECT_THROW(StripPass(target, table, Utf8Options(kernel)), Killed);
    for (const PowerCut cut : {PowerCut::kDataOnly, PowerCut::kRecordOnly, PowerCut::kEveryOtherBlock}) {
      SCOPED_TRACE("change " + std::to_string(change) + ", power cut " + std::to_string(static_cast<int>(cut)));
      MemoryTarget after(target.AfterPowerCut(cut));
      // The run after takes up the record in the mode it names.
      StripOptions bytes = Utf8Options(kernel);
      bytes.utf8 = false;
      const EarlierStrip earlier = FinishEarlierStrip(after, bytes);
      ASSERT_NE(earlier.found, EarlierStrip::Found::kRefused) << earlier.refusal;
      RunAgain(after, table, kernel);
      EXPECT_EQ(after.content(), Expected(original, table));
    }
  }
}

// A stop signal mid-pass: the repair moves the rest down (or, on a second
// signal, fills the gap), never splitting a character; the next run
// finishes exactly.
TEST(Utf8PassTest, AStopSignalAndItsRepairSplitNoCharacter) {
  const CharTable nul_kept = [] {
    CharTable table = DefaultSet();
    table[0] = 1;
    return table;
  }();
  const KernelInfo& kernel = KernelOfRun().Required();
  for (const CharTable& table : {DefaultSet(), nul_kept}) {
    for (int raise_at = 1; raise_at < 8; ++raise_at) {
      SCOPED_TRACE("signal before read " + std::to_string(raise_at));
      const Bytes original = MixedText(9 * kBlock + 5, 20 + static_cast<std::uint32_t>(raise_at));
      platform::StopSignals::Clear();
      const platform::StopSignals signals;
      MemoryTarget target(original);
      target.raise_at_read = raise_at;
      StripOptions options = Utf8Options(kernel, &platform::StopSignals::Request());
      options.read_ahead = false;
      const PassReport report = StripPass(target, table, options);
      platform::StopSignals::Clear();
      target.raise_at_read = -1;
      EXPECT_NE(report.status, PassStatus::kFailed) << DescribeStoppedPass(report);
      RunAgain(target, table, kernel);
      EXPECT_EQ(target.content(), Expected(original, table));
    }
  }
}

}  // namespace
}  // namespace quelbix
