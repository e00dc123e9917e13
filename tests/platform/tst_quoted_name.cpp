// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>

#include <string>

#include "platform/quoted_name.h"

namespace quelbix {
namespace {

TEST(QuotedNameTest, QuotesAndEscapesLikeTheShell) {
  using namespace std::string_literals;
  const struct {
    std::string name;
    const char* quoted;
  } cases[] = {
      {"plain.txt", "'plain.txt'"},
      {"", "''"},
      {"with space", "'with space'"},
      {"it's", "'it'\\''s'"},
      {"$HOME", "'$HOME'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\tx", "''$'\\t''x'"},
      {"end\n", "'end'$'\\n'"},
      {"\x1b[31mred", "''$'\\033''[31mred'"},
      {"a\r\n", "'a'$'\\r\\n'"},
      {"del\x7f", "'del'$'\\177'"},
      {"nul\0x"s, "'nul'$'\\000''x'"},
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},               // valid UTF-8 stays
      {"\xe2\x82\xac\xf0\x9f\x98\x80", "'\xe2\x82\xac\xf0\x9f\x98\x80'"},
      {"bad\xff", "'bad'$'\\377'"},                    // not UTF-8 at all
      {"cut\xc3", "'cut'$'\\303'"},                    // truncated sequence
      {"\xc0\xaf", "''$'\\300\\257'"},                 // overlong "/"
      {"\xed\xa0\x80", "''$'\\355\\240\\200'"},        // a surrogate
      {"c1\xc2\x9b", "'c1'$'\\302\\233'"},             // CSI as a C1 control
  };
  for (const auto& c : cases) EXPECT_EQ(platform::QuoteName(c.name), c.quoted) << c.quoted;
}

}  // namespace
}  // namespace quelbix
