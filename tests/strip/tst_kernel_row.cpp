// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The kernel row a caller passes is the one the pass and the check use: both
// run its functions, and nothing below them picks another.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "strip/check_file.h"
#include "strip/pass/strip_pass.h"
#include "tests/support/memory_target.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;

// Bytes handed to the recording functions since the last Reset.
struct Recorded {
  std::uint64_t stripped = 0;
  std::uint64_t counted = 0;
};
Recorded recorded;

std::size_t RecordingStrip(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table) {
  recorded.stripped += n;
  return StripBlockScalar(in, n, out, table);
}

std::size_t RecordingCount(const std::uint8_t* in, std::size_t n, const CharTable& table) {
  recorded.counted += n;
  return CountNotAllowedScalar(in, n, table);
}

// The pass does not run the UTF-8 mode yet: the row takes the scalar one.
constexpr KernelInfo kRecordingRow{"recording",     "", &RecordingStrip, &RecordingCount, &StripUtf8Scalar,
                                   &CountUtf8Scalar};

class KernelRowTest : public ::testing::Test {
 protected:
  void SetUp() override { recorded = {}; }
  // Three blocks of 4096 and a tail, with bytes to drop in each.
  const Bytes content_ = testing::TextWithDrops(3 * 4096 + 100, 11);
};

TEST_F(KernelRowTest, ThePassStripsEveryByteWithTheRowsStripFunction) {
  testing::MemoryTarget target(content_);
  StripOptions options(kRecordingRow);
  options.block_size = 4096;
  const PassReport report = StripPass(target, DefaultSet(), options);
  ASSERT_EQ(report.status, PassStatus::kDone);
  EXPECT_EQ(target.content(), testing::Filtered(content_, DefaultSet()));
  EXPECT_EQ(recorded.stripped, content_.size());
  EXPECT_EQ(recorded.counted, 0u);
}

TEST_F(KernelRowTest, TheCheckCountsEveryByteWithTheRowsCountFunction) {
  const testing::TempDir dir;
  testing::WriteFile(dir / "f", content_);
  const CheckReport report = CheckFile((dir / "f").c_str(), DefaultSet(), kRecordingRow);
  ASSERT_EQ(report.error, 0);
  EXPECT_EQ(report.not_allowed, content_.size() - testing::Filtered(content_, DefaultSet()).size());
  EXPECT_EQ(recorded.counted, content_.size());
  EXPECT_EQ(recorded.stripped, 0u);
}

}  // namespace
}  // namespace quelbix
