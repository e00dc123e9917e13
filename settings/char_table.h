// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The allowed-character table and the built-in default set.
#pragma once

#include <array>
#include <cstdint>

namespace quelbix {

// Indexed by byte value; 0 = not allowed, any other value = allowed.
using CharTable = std::array<std::uint8_t, 256>;

// Tab, line feed, carriage return and 32..126, each entry exactly 0 or 1.
CharTable DefaultSet();

// True when every entry holds exactly its value in the default set, so a
// stored 2 never matches although it means allowed.
bool IsDefaultSet(const CharTable& table);

}  // namespace quelbix
