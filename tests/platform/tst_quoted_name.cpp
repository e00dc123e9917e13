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
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},  // valid UTF-8 stays
      {"\xe2\x82\xac\xf0\x9f\x98\x80", "'\xe2\x82\xac\xf0\x9f\x98\x80'"},
      {"bad\xff", "'bad'$'\\377'"},              // not UTF-8 at all
      {"cut\xc3", "'cut'$'\\303'"},              // truncated sequence
      {"\xc0\xaf", "''$'\\300\\257'"},           // overlong "/"
      {"\xed\xa0\x80", "''$'\\355\\240\\200'"},  // a surrogate
      {"c1\xc2\x9b", "'c1'$'\\302\\233'"},       // CSI as a C1 control
  };
  for (const auto& c : cases) EXPECT_EQ(platform::QuoteName(c.name), c.quoted) << c.quoted;
}

// Run, not shown: a plain word stays bare and every other byte stays raw
// inside the quotes (the benchmark's tests feed these to sh and hyperfine).
TEST(QuotedNameTest, ShellWordsQuoteOnlyWhatTheShellWouldSplit) {
  const struct {
    const char* word;
    const char* shell_word;
  } cases[] = {
      {"plain/path-1.dat", "plain/path-1.dat"},
      {"--x=y,z", "--x=y,z"},
      {"", "''"},
      {"with space", "'with space'"},
      {"it's", "'it'\\''s'"},
      {"$HOME", "'$HOME'"},
      {"a\nb", "'a\nb'"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ShellWord(c.word), c.shell_word) << c.word;
}

// A path between the double quotes of a settings message: shown as it is but
// for what a terminal would act on.
TEST(QuotedNameTest, EscapeControlsLeavesPlainTextAndUtf8) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    const char* escaped;
  } cases[] = {
      {"/etc/xdg/Vorantic", "/etc/xdg/Vorantic"},
      {"it's \"x\"", "it's \"x\""},
      {"a\nb", "a\\nb"},
      {"\x1b[2J", "\\033[2J"},
      {"del\x7f", "del\\177"},
      {"nul\0x"s, "nul\\000x"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"bad\xff", "bad\\xff"},
      {"c1\xc2\x9b", "c1\\xc2\\x9b"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::EscapeControls(c.text), c.escaped) << c.escaped;
}

}  // namespace
}  // namespace quelbix
