// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What a stopped strip says the file holds, read back from its message, and
// the check that the file really holds it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "strip/pass/strip_pass.h"
#include "tests/support/temp_dir.h"

namespace quelbix::testing {

inline Bytes Slice(const Bytes& bytes, std::uint64_t begin, std::uint64_t end) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(begin), bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

// The layout a message describes; none when it names no layout.
inline std::optional<FileLayout> ParseReportedLayout(const std::string& message) {
  static const std::regex kLayout(
      "holds its first ([0-9]+) bytes stripped \\(offsets 0-([0-9]+)\\)"
      "(?:, the next ([0-9]+) bytes of the original unchanged \\(offsets [0-9]+-[0-9]+\\))?"
      "(?:, followed by the rest unchanged \\(offsets [0-9]+-([0-9]+)\\)"
      "|, then bytes that (are not allowed \\(offsets|(?:are not allowed \\(offsets [0-9]+-[0-9]+\\), then bytes that "
      ")?"
      "may repeat allowed ones: the file is damaged at offsets) "
      "[0-9]+-[0-9]+\\)?[;,] (?:then )?the rest (?:is )?unchanged \\(offsets [0-9]+-([0-9]+)\\))");
  std::smatch match;
  if (!std::regex_search(message, match, kLayout)) return std::nullopt;
  FileLayout layout;
  layout.next_to_read = std::stoull(match[1]);
  layout.stripped_end = std::stoull(match[2]);
  layout.moved = match[3].matched ? std::stoull(match[3]) : 0;
  if (match[4].matched) {
    layout.gap = GapState::kClosed;
    layout.length = std::stoull(match[4]);
    layout.moved = layout.length - layout.stripped_end;
  } else {
    layout.gap = match[5].str().find("may repeat") == std::string::npos ? GapState::kFilled : GapState::kStale;
    layout.length = std::stoull(match[6]);
  }
  return layout;
}

// The promise that holds whatever happens: the allowed bytes, in order, are
// those of the original, and every part lies where the layout says.
template <typename Table>
void ExpectFileHoldsLayout(const Bytes& original, const Bytes& result, const FileLayout& layout, const Table& table) {
  ASSERT_EQ(layout.length, result.size());
  ASSERT_LE(layout.next_to_read + layout.moved, original.size());
  EXPECT_EQ(Slice(result, 0, layout.stripped_end), Filtered(Slice(original, 0, layout.next_to_read), table));
  EXPECT_EQ(Slice(result, layout.stripped_end, layout.GapBegin()),
            Slice(original, layout.next_to_read, layout.next_to_read + layout.moved));
  if (layout.gap == GapState::kFilled) {
    EXPECT_EQ(Filtered(Slice(result, layout.GapBegin(), layout.GapEnd()), table), Bytes{});
  }
  const std::uint64_t rest = layout.next_to_read + layout.moved;
  EXPECT_EQ(Slice(result, layout.GapEnd(), result.size()), Slice(original, rest, original.size()));
  if (layout.gap != GapState::kStale) {
    EXPECT_EQ(Filtered(result, table), Filtered(original, table));
  }
}

}  // namespace quelbix::testing
