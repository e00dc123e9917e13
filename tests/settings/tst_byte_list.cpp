// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/byte_list.h"

namespace quelbix {
namespace {

// Checks the translation between byte list text and sets of byte values, in both directions.
// Values turns a parsed set into an ascending list of numbers, which Range and Union spell out for
// the expected side. One table of cases covers lists that parse, another the exact error text of
// lists that do not. The last test formats tables and parses the text back.
std::vector<unsigned> Values(const ByteSet& set) {
  std::vector<unsigned> values;
  for (unsigned i = 0; i < set.size(); ++i)
    if (set[i]) values.push_back(i);
  return values;
}

// Appends without sorting or dropping repeats, so a must lie wholly below b for the result to
// match Values, as with 0 to 31 followed by 127.
std::vector<unsigned> Union(std::vector<unsigned> a, const std::vector<unsigned>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Both ends are included: Range(128, 255) holds 128 values.
std::vector<unsigned> Range(unsigned first, unsigned last) {
  std::vector<unsigned> values;
  for (unsigned i = first; i <= last; ++i) values.push_back(i);
  return values;
}

// The values must be ascending and free of repeats, as Values yields them: the list 3,1,2,1 is
// expected as 1, 2, 3.
struct GoodList {
  const char* list;
  std::vector<unsigned> values;
};

TEST(ParseByteListTest, ReadsValuesAndRangesInDecimalAndHex) {
  std::vector<unsigned> defaults = {9, 10, 13};
  for (unsigned i = 32; i <= 126; ++i) defaults.push_back(i);
  // The ends of a range may differ in notation as long as both are numbers: 0x41-90 is 65 to 90.
  // In \--/ the escaped hyphen is the low end and the second one the range sign, giving 45 to 47.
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
      // Characters, escapes and classes, beside the numbers.
      {"a-z", Range('a', 'z')},
      {"A", {65}},
      {"a,5", {5, 'a'}},  // one digit is the number, as ever
      {"\\t,\\n,\\r", {9, 10, 13}},
      {"\\0", {0}},
      {"\\\\", {'\\'}},
      {"\\,", {','}},
      {"\\-", {'-'}},
      {"-", {'-'}},
      {"\\--/", Range('-', '/')},
      {"\\x7f", {127}},
      {"\\x9", {9}},
      {"\\177", {127}},
      {"\\377", {255}},
      {"\\x00-\\x1f", Range(0, 31)},
      {"[:digit:]", Range('0', '9')},
      {"[:cntrl:]", Union(Range(0, 31), {127})},
      {"[:print:]", Range(32, 126)},
      {"[:space:]", Union(Range(9, 13), {32})},
      {"[:high:]", Range(128, 255)},
      {"[:upper:],[:lower:]", Union(Range('A', 'Z'), Range('a', 'z'))},
      {"\\t,\\n,\\r,[:print:]", defaults},
  };
  for (const GoodList& c : cases) {
    std::string error;
    const std::optional<ByteSet> set = ParseByteList(c.list, error);
    // Must stop the test on failure, since the next line reads the set.
    ASSERT_TRUE(set.has_value()) << c.list << ": " << error;
    EXPECT_EQ(Values(*set), c.values) << c.list;
    EXPECT_EQ(error, "") << c.list;
  }
}

struct BadList {
  const char* list;
  std::string error;
};

const std::string kNotAValue =
    " is not a byte value (0 to 255, 0x00 to 0xff, a character such as a or \\t, or a class such as [:print:]) or "
    "a range A-B";

TEST(ParseByteListTest, NamesTheBadItem) {
  // The number with 23 digits does not fit in 64 bits, so the limit has to hold without the value
  // wrapping round. An octal \400 is 256 too, yet it gets the general message, while a plain 256
  // is told that it is past 255.
  const BadList cases[] = {
      {"", "the list is empty"},
      {"tab", std::string("'tab'") + kNotAValue},
      {"9,ten,13", std::string("'ten'") + kNotAValue},
      {"print", "'print': did you mean [:print:]?"},
      {"[:printable:]",
       "'[:printable:]' is not a class (there are [:alnum:], [:alpha:], [:blank:], [:cntrl:], "
       "[:digit:], [:graph:], [:lower:], [:print:], [:punct:], [:space:], [:upper:], "
       "[:xdigit:], [:high:])"},
      {"0-z", "'0-z' mixes a number and a character; write both ends alike"},
      {"z-a", "'z-a' is a reversed range; write it low-high"},
      {"\xc3\xa9", "'\xc3\xa9' is not ASCII (its bytes are 0xc3 0xa9); name bytes past 127 by number"},
      {"\\400", std::string("'\\400'") + kNotAValue},
      {"\\x100", std::string("'\\x100'") + kNotAValue},
      {"\\q", std::string("'\\q'") + kNotAValue},
      {"256", "'256': 256 is past 255, the largest byte value"},
      {"0x100", "'0x100': 0x100 is past 255, the largest byte value"},
      {"1-99999999999999999999999",
       "'1-99999999999999999999999': 99999999999999999999999 is past 255, the largest byte value"},
      {"20-10", "'20-10' is a reversed range; write it low-high"},
      {"1,,2", "an empty item (two commas in a row, or one at either end)"},
      {"1,", "an empty item (two commas in a row, or one at either end)"},
      {",1", "an empty item (two commas in a row, or one at either end)"},
      {"-5", "'-5'" + kNotAValue},
      {"5-", "'5-'" + kNotAValue},
      {"1-2-3", "'1-2-3'" + kNotAValue},
      {"+7", "'+7'" + kNotAValue},
      {" 7", "' 7'" + kNotAValue},
      {"0x", "'0x'" + kNotAValue},
      {"0xg", "'0xg'" + kNotAValue},
      {"7\n", "'7'$'\\n'" + kNotAValue},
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
  // Clearing 65 splits the run 32-126 into 32-64 and 66-126, while the new entries at 0 and 255
  // stand alone.
  table[65] = 0;
  EXPECT_EQ(FormatByteList(table), "0,9-10,13,32-64,66-126,255");
  // The empty set as a word that parses back to it.
  CharTable none{};
  EXPECT_EQ(FormatByteList(none), "none");
  std::string none_error;
  // The word none must parse to a set without members, although an empty text is refused as a
  // list.
  const std::optional<ByteSet> nothing = ParseByteList(FormatByteList(none), none_error);
  ASSERT_TRUE(nothing.has_value()) << none_error;
  EXPECT_EQ(TableOf(*nothing), none);
  CharTable all;
  all.fill(1);
  EXPECT_EQ(FormatByteList(all), "0-255");

  std::string error;
  const std::optional<ByteSet> back = ParseByteList(FormatByteList(table), error);
  ASSERT_TRUE(back.has_value()) << error;
  // Only allowed or not survives the text: entry 255 holds 2 and comes back simply as a member, so
  // the table is compared with zero.
  for (unsigned i = 0; i < 256; ++i) EXPECT_EQ((*back)[i], table[i] != 0) << i;
}

}  // namespace
}  // namespace quelbix
