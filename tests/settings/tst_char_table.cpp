// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>

#include "settings/char_table.h"

namespace quelbix {
namespace {

// Pins down the default character table and the exact comparison that recognises it. The first
// test walks all 256 entries; the parameterised one changes a single entry of a fresh default
// table and asks IsDefaultSet again.
TEST(CharTableTest, DefaultSetAllowsTabLineFeedCarriageReturnAndPrintables) {
  const CharTable table = DefaultSet();
  int allowed = 0;
  for (int value = 0; value < 256; ++value) {
    const bool expected = value == 9 || value == 10 || value == 13 || (value >= 32 && value <= 126);
    EXPECT_EQ(table[value] != 0, expected) << "value " << value;
    EXPECT_LE(table[value], 1) << "value " << value;
    allowed += table[value];
  }
  // Three control characters and the 95 values from 32 to 126; the sum counts entries because each
  // is at most 1.
  EXPECT_EQ(allowed, 98);
  EXPECT_TRUE(IsDefaultSet(table));
}

struct EntryChange {
  int value;
  std::uint8_t entry;
  bool still_default;
};

class DefaultSetEntryTest : public ::testing::TestWithParam<EntryChange> {};

// A stored 2 means allowed, yet it never matches the default set's 1.
TEST_P(DefaultSetEntryTest, OnlyExactDefaultValuesMatch) {
  const EntryChange change = GetParam();
  CharTable table = DefaultSet();
  table[change.value] = change.entry;
  EXPECT_EQ(IsDefaultSet(table), change.still_default);
}

// The cases expected to match write back the value already there: 1 at 65 and 0 at 255. The others
// sit on or beside the edges of the allowed ranges.
INSTANTIATE_TEST_SUITE_P(Entries, DefaultSetEntryTest,
                         ::testing::Values(EntryChange{65, 1, true}, EntryChange{65, 2, false},
                                           EntryChange{65, 0, false}, EntryChange{0, 1, false},
                                           EntryChange{9, 0, false}, EntryChange{11, 1, false},
                                           EntryChange{126, 255, false}, EntryChange{127, 1, false},
                                           EntryChange{255, 0, true}));

}  // namespace
}  // namespace quelbix
