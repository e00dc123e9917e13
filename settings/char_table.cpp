// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "settings/char_table.h"

namespace quelbix {

// Builds the default table afresh on each call and compares whole tables with it.
CharTable DefaultSet() {
  CharTable set{};
  set.fill(1);
  for (int c = 0; c <= 31; ++c) set[c] = 0;
  for (int c = 127; c <= 255; ++c) set[c] = 0;
  // Must follow the first loop, which clears these three too.
  set[9] = set[10] = set[13] = 1;
  return set;
}

bool IsDefaultSet(const CharTable& table) { return table == DefaultSet(); }

}  // namespace quelbix
