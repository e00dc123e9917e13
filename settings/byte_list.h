// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Byte values as the command line writes them: comma-separated values and
// ranges A-B, each value in decimal or 0x hex, as in "9-10,13,32-126"; the
// word "none" alone for no value at all.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "settings/char_table.h"

namespace quelbix {

// One flag per byte value.
using ByteSet = std::array<bool, 256>;

// The values LIST names ("none": no value); none when LIST is empty or an
// item is not a value 0..255 or a range A-B with A <= B, and then error names
// that item.
std::optional<ByteSet> ParseByteList(std::string_view list, std::string& error);

// The allowed values of table (its non-zero entries) in the same syntax,
// ranges as long as they go, ascending; "none" when none is allowed.
std::string FormatByteList(const CharTable& table);

// The table that allows exactly values, each entry 0 or 1.
CharTable TableOf(const ByteSet& values);

}  // namespace quelbix
