// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Byte values as the command line writes them: comma-separated values and
// ranges A-B, as in "9-10,13,32-126"; the word "none" alone for no value at
// all. An item of digits only, or 0x and hex digits, is a number, as --show
// prints them; any other single ASCII character is that character ("a-z");
// escapes are \t \n \r \0 \\ \, \- \xH[H] and octal \NNN up to \377; the
// classes of the C locale are [:alnum:], [:print:], [:cntrl:] and the rest,
// and [:high:] is 128 to 255. The ends of a range are of one kind.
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
