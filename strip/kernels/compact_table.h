// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The compaction table of the byte-shuffle kernels (SSSE3, AVX2, NEON): for
// each 8-bit mask of kept bytes, where each kept byte of an 8-byte group
// comes from. Plain data, so every kernel file can include it.
#pragma once

#include <cstdint>

namespace quelbix {

// shuffle[m] lists, in order, the positions 0..7 whose bit is set in m; the
// remaining entries are 0 (their output bytes are scratch). shuffle_high[m]
// is the same plus 8, for the upper 8-byte group of a 16-byte vector.
// count[m] is the number of bits set in m (SSSE3 and NEON CPUs lack a cheap
// scalar popcount).
struct CompactTables {
  alignas(64) std::uint8_t shuffle[256][8];
  alignas(64) std::uint8_t shuffle_high[256][8];
  alignas(64) std::uint8_t count[256];
};

constexpr CompactTables MakeCompactTables() {
  CompactTables tables{};
  for (int m = 0; m < 256; ++m) {
    int k = 0;
    for (int bit = 0; bit < 8; ++bit)
      if ((m >> bit) & 1) tables.shuffle[m][k++] = static_cast<std::uint8_t>(bit);
    for (int j = k; j < 8; ++j) tables.shuffle[m][j] = 0;
    for (int j = 0; j < 8; ++j) tables.shuffle_high[m][j] = static_cast<std::uint8_t>(tables.shuffle[m][j] + 8);
    tables.count[m] = static_cast<std::uint8_t>(k);
  }
  return tables;
}

inline constexpr CompactTables kCompact = MakeCompactTables();

}  // namespace quelbix
