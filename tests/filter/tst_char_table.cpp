/*
 * Checks the filter's shared character tables: AllowedChars is the working set, SavedChars the
 * snapshot, and IsModified tells whether the two differ. The tables are global, so each fixture
 * test first calls SetDefaults and then TakeSnapshot; in that order the snapshot holds the default
 * set and a later edit counts as a change.
 */
#include <gtest/gtest.h>

#include "filter/char_table.h"

namespace quelbix {
namespace {

class CharTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaults();
    TakeSnapshot();
  }
};

TEST_F(CharTableTest, DefaultSetAllowsTabLineFeedCarriageReturnAndPrintables) {
  int allowed = 0;
  for (int value = 0; value < 256; ++value) {
    const bool expected = value == 9 || value == 10 || value == 13 || (value >= 32 && value <= 126);
    EXPECT_EQ(AllowedChars[value] != 0, expected) << "value " << value;
    EXPECT_LE(AllowedChars[value], 1) << "value " << value;
    allowed += AllowedChars[value];
  }
  // Tab, line feed and carriage return plus the 95 values from 32 to 126 make 98; the sum is a
  // count only because no entry exceeds 1.
  EXPECT_EQ(allowed, 98);
  EXPECT_TRUE(IsDefaultSet());
  EXPECT_FALSE(IsModified());
}

struct EntryChange {
  int value;
  std::uint8_t entry;
  bool still_default;
};

class DefaultSetEntryTest : public CharTableTest,
                            public ::testing::WithParamInterface<EntryChange> {};

// A stored 2 means allowed, yet it never matches the default set's 1.
TEST_P(DefaultSetEntryTest, OnlyExactDefaultValuesMatch) {
  const EntryChange change = GetParam();
  AllowedChars[change.value] = change.entry;
  EXPECT_EQ(IsDefaultSet(), change.still_default);
  EXPECT_EQ(IsModified(), !change.still_default);
}

// Writing 1 to 65 or 0 to 255 stores what is already there, so those two stay default.
INSTANTIATE_TEST_SUITE_P(Entries, DefaultSetEntryTest,
                         ::testing::Values(EntryChange{65, 1, true}, EntryChange{65, 2, false},
                                           EntryChange{65, 0, false}, EntryChange{0, 1, false},
                                           EntryChange{9, 0, false}, EntryChange{11, 1, false},
                                           EntryChange{126, 255, false}, EntryChange{127, 1, false},
                                           EntryChange{255, 0, true}));

// The answer comes from comparing contents, so undoing an edit by hand clears it.
TEST_F(CharTableTest, ToggleAndBackIsNotAModification) {
  AllowedChars[200] = 1;
  EXPECT_TRUE(IsModified());
  AllowedChars[200] = 0;
  EXPECT_FALSE(IsModified());
}

TEST_F(CharTableTest, RevertBringsBackTheSnapshotAndAsksForARedraw) {
  AllowedChars[0] = 2;
  TakeSnapshot();
  SetDefaults();
  // Entry 0 is 0 in the default set but 2 in the snapshot.
  ASSERT_TRUE(IsModified());
  int redraws = 0;
  RevertChars([&] { ++redraws; });
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(AllowedChars[0], 2);
  EXPECT_FALSE(IsModified());
  EXPECT_FALSE(IsDefaultSet());
}

TEST_F(CharTableTest, SetDefaultsLeavesTheSnapshotAlone) {
  AllowedChars[1] = 1;
  TakeSnapshot();
  SetDefaults();
  EXPECT_EQ(SavedChars[1], 1);
  EXPECT_TRUE(IsModified());
}

}  // namespace
}  // namespace quelbix
