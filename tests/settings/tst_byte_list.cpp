// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/byte_list.h"

namespace quelbix {
namespace {

std::vector<unsigned> Values(const ByteSet& set) {
  std::vector<unsigned> values;
  for (unsigned i = 0; i < set.size(); ++i)
    if (set[i]) values.push_back(i);
  return values;
}

std::vector<unsigned> Range(unsigned first, unsigned last) {
  std::vector<unsigned> values;
  for (unsigned i = first; i <= last; ++i) values.push_back(i);
  return values;
}

struct GoodList {
  const char* list;
  std::vector<unsigned> values;
};

TEST(ParseByteListTest, ReadsValuesAndRangesInDecimalAndHex) {
  std::vector<unsigned> defaults = {9, 10, 13};
  for (unsigned i = 32; i <= 126; ++i) defaults.push_back(i);
  const GoodList cases[] = {
      {"0", {0}},
      {"255", {255}},
      {"0xff", {255}},
      {"0XfF", {255}},
      {"0x0", {0}},
      {"007", {7}},
      {"9-10,13,32-126", defaults},
      {"0x80-0xff", Range(128, 255)},
      {"0-255", Range(0, 255)},
      {"5-5", {5}},
      {"3,1,2,1", {1, 2, 3}},
      {"10-20,15-25", Range(10, 25)},
      {"0x41-90", Range(65, 90)},
  };
  for (const GoodList& c : cases) {
    std::string error;
    const std::optional<ByteSet> set = ParseByteList(c.list, error);
    ASSERT_TRUE(set.has_value()) << c.list << ": " << error;
    EXPECT_EQ(Values(*set), c.values) << c.list;
    EXPECT_EQ(error, "") << c.list;
  }
}

struct BadList {
  const char* list;
  const char* error;
};

TEST(ParseByteListTest, NamesTheBadItem) {
  const BadList cases[] = {
      {"", "the list is empty"},
      {"tab", "'tab' is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B"},
      {"9,ten,13", "'ten' is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B"},
      {"256", "'256': 256 is past 255, the largest byte value"},
      {"0x100", "'0x100': 0x100 is past 255, the largest byte value"},
      {"1-99999999999999999999999",
       "'1-99999999999999999999999': 99999999999999999999999 is past 255, the largest byte value"},
      {"20-10", "'20-10' is a reversed range; write it low-high"},
      {"1,,2", "an empty item (two commas in a row, or one at either end)"},
      {"1,", "an empty item (two commas in a row, or one at either end)"},
      {",1", "an empty item (two commas in a row, or one at either end)"},
      {"-5", "'-5' is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B"},
      {"5-", "'5-' is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B"},
      {"1-2-3", "'1-2-3' is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B"},
      {"+7", "'+7' is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B"},
      {" 7", "' 7' is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B"},
      {"0x", "'0x' is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B"},
      {"0xg", "'0xg' is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B"},
      {"7\n", "'7'$'\\n' is not a byte value (0 to 255, or 0x00 to 0xff) or a range A-B"},
  };
  for (const BadList& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseByteList(c.list, error).has_value()) << c.list;
    EXPECT_EQ(error, c.error) << c.list;
  }
}

TEST(FormatByteListTest, WritesRangesThatParseBackToTheSameSet) {
  CharTable table = DefaultSet();
  EXPECT_EQ(FormatByteList(table), "9-10,13,32-126");
  table[0] = 1;
  table[255] = 2;  // a stored 2 is allowed too
  table[65] = 0;
  EXPECT_EQ(FormatByteList(table), "0,9-10,13,32-64,66-126,255");
  // The empty set as a word that parses back to it.
  CharTable none{};
  EXPECT_EQ(FormatByteList(none), "none");
  std::string none_error;
  const std::optional<ByteSet> nothing = ParseByteList(FormatByteList(none), none_error);
  ASSERT_TRUE(nothing.has_value()) << none_error;
  EXPECT_EQ(TableOf(*nothing), none);
  CharTable all;
  all.fill(1);
  EXPECT_EQ(FormatByteList(all), "0-255");

  std::string error;
  const std::optional<ByteSet> back = ParseByteList(FormatByteList(table), error);
  ASSERT_TRUE(back.has_value()) << error;
  for (unsigned i = 0; i < 256; ++i) EXPECT_EQ((*back)[i], table[i] != 0) << i;
}

}  // namespace
}  // namespace quelbix
