// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "strip/check_file.h"
#include "strip/kernels/kernel_table.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;

CharTable RandomTable(std::uint32_t seed) {
  const Bytes bytes = testing::RandomBytes(256, seed);
  CharTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = bytes[i] < 100 ? 0 : bytes[i] % 3;
  return table;
}

CharTable AllAllowed() {
  CharTable table;
  table.fill(1);
  return table;
}

// Every counting kernel this CPU runs agrees with the reference, at every
// length around its vector widths and its per-lane sums, and at odd starts.
TEST(CountKernelTest, EveryKernelCountsLikeTheScalarOne) {
  const Bytes data = testing::RandomBytes(64 << 10, 21);
  const CharTable tables[] = {DefaultSet(), CharTable{}, AllAllowed(), RandomTable(3), RandomTable(4)};
  int kernels = 0;
  for (const KernelInfo& info : SupportedKernels()) {
    const CountKernel count = info.count;
    ++kernels;
    for (const CharTable& table : tables)
      for (std::size_t start : {0, 1, 31, 63})
        for (std::size_t n : {0, 1, 31, 32, 33, 63, 64, 65, 127, 200, 4096, 255 * 64, 256 * 64 + 1, 3 * 255 * 64 + 17})
          EXPECT_EQ(count(data.data() + start, n, table), CountNotAllowedScalar(data.data() + start, n, table))
              << info.name << " start " << start << " n " << n;
  }
  EXPECT_GE(kernels, 1) << "the scalar one at least";
}

class CheckFileTest : public ::testing::Test {
 protected:
  CheckReport Check(const std::string& path, const CharTable& table) const {
    for (const KernelInfo& info : SupportedKernels()) {
      const CheckReport report = CheckFile(path.c_str(), table, info);
      const CheckReport scalar = CheckFile(path.c_str(), table, SupportedKernels().front());
      EXPECT_EQ(report.not_allowed, scalar.not_allowed) << info.name;
      EXPECT_EQ(report.first_offset, scalar.first_offset) << info.name;
    }
    return CheckFile(path.c_str(), table, KernelOfRun().Required());
  }
  testing::TempDir dir_;
};

TEST_F(CheckFileTest, CountsAcrossBlocksAndFindsTheFirst) {
  const CharTable table = DefaultSet();
  Bytes content(kCheckBlock * 2 + 77, 'a');
  content[kCheckBlock + 5] = 0;
  content[kCheckBlock * 2 + 70] = 0xff;
  content[kCheckBlock * 2 + 76] = 0x7f;
  testing::WriteFile(dir_ / "f", content);
  const CheckReport report = Check(dir_ / "f", table);
  EXPECT_EQ(report.error, 0);
  EXPECT_EQ(report.size, content.size());
  EXPECT_EQ(report.not_allowed, 3u);
  EXPECT_EQ(report.first_offset, kCheckBlock + 5);
  EXPECT_EQ(testing::ReadFile(dir_ / "f"), content);

  const Bytes text = testing::TextWithDrops(300'000, 5);
  testing::WriteFile(dir_ / "t", text);
  const CheckReport mixed = Check(dir_ / "t", table);
  std::size_t first = 0;
  while (table[text[first]] != 0) ++first;
  EXPECT_EQ(mixed.not_allowed, text.size() - testing::Filtered(text, table).size());
  EXPECT_EQ(mixed.first_offset, first);
}

TEST_F(CheckFileTest, CleanAndEmptyFilesHoldNothing) {
  testing::WriteFile(dir_ / "clean", Bytes(kCheckBlock, 'x'));
  testing::WriteFile(dir_ / "empty", {});
  for (const char* name : {"clean", "empty"}) {
    const CheckReport report = Check(dir_ / name, DefaultSet());
    EXPECT_EQ(report.error, 0) << name;
    EXPECT_EQ(report.not_allowed, 0u) << name;
  }
}

TEST_F(CheckFileTest, AFileThatCannotBeReadGivesItsError) {
  EXPECT_EQ(CheckFile((dir_ / "missing").c_str(), DefaultSet(), KernelOfRun().Required()).error, ENOENT);
  EXPECT_EQ(CheckFile(dir_.path().c_str(), DefaultSet(), KernelOfRun().Required()).error, EISDIR);
}

}  // namespace
}  // namespace quelbix
