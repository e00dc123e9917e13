// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/kept_set.h"

#include <algorithm>
#include <cstdio>

#include "app/command_line.h"
#include "settings/byte_list.h"

namespace quelbix {

// Both refusals print their own message, so on none the caller has nothing left to explain.
std::optional<CharTable> KeptSet(const std::string& list, bool utf8) {
  std::string error;
  const std::optional<ByteSet> values = ParseByteList(list, error);
  if (!values) {
    std::fputs(UsageMessageText("bad LIST for '--keep': " + error).c_str(), stderr);
    return std::nullopt;
  }
  // The position in the set is the byte's value, so the search starts at 128: a list naming 127
  // passes, one naming 128 is refused. Without utf8 the search is skipped.
  if (utf8 && std::any_of(values->begin() + 128, values->end(), [](bool named) { return named; })) {
    std::fputs(UsageMessageText("with --utf8, LIST for '--keep' names bytes below 128 only: a character from U+0080 "
                                "on is kept when it is well formed and not a C1 control")
                   .c_str(),
               stderr);
    return std::nullopt;
  }
  return TableOf(*values);
}

}  // namespace quelbix
