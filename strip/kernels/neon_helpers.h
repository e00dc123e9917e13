// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Shared by the NEON kernels (the byte one and the UTF-8 one): the nibble
// lookup of a table, masks from lanes, and the compaction of 32 bytes.
#pragma once

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "settings/char_table.h"
#include "strip/kernels/compact_table.h"

namespace quelbix::strip_neon {

struct Classifier {
  // Byte 2 * l + t: bit h & 7 set when byte (h << 4 | l) is allowed, for the
  // high nibbles h of half t (t = 0: h < 8; t = 1: h >= 8).
  uint8x16x2_t rows;
  uint8x16_t bit_of_high_nibble;  // 1 << (h & 7)
  uint8x16_t index_bits;          // the 5 bits of a row index
};

inline Classifier MakeClassifier(const CharTable& table) {
  alignas(16) std::uint8_t rows[32] = {};
  for (unsigned value = 0; value < 256; ++value)
    if (table[value] != 0) rows[2 * (value & 15) + (value >> 7)] |= static_cast<std::uint8_t>(1u << ((value >> 4) & 7));
  alignas(16) std::uint8_t bits[16];
  for (unsigned h = 0; h < 16; ++h) bits[h] = static_cast<std::uint8_t>(1u << (h & 7));
  return {{{vld1q_u8(rows), vld1q_u8(rows + 16)}}, vld1q_u8(bits), vdupq_n_u8(0x1f)};
}

// Byte i of the result is 0xff when byte i of x is allowed, else 0.
inline uint8x16_t AllowedLanes(const Classifier& c, uint8x16_t x) {
  const uint8x16_t bit = vqtbl1q_u8(c.bit_of_high_nibble, vshrq_n_u8(x, 4));
  // (x << 1 | x >> 7) & 31: the low nibble times 2, plus the top bit.
  const uint8x16_t index = vandq_u8(vsliq_n_u8(vshrq_n_u8(x, 7), x, 1), c.index_bits);
  return vtstq_u8(vqtbl2q_u8(c.rows, index), bit);
}

// Bits 8g .. 8g + 7 are the allowed bytes of group g of a (g = 0, 1) and
// of b (g = 2, 3).
inline std::uint32_t Mask32(uint8x16_t allowed_a, uint8x16_t allowed_b) {
  const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  uint8x16_t sums = vpaddq_u8(vandq_u8(allowed_a, weights), vandq_u8(allowed_b, weights));
  sums = vpaddq_u8(sums, sums);
  sums = vpaddq_u8(sums, sums);
  return vgetq_lane_u32(vreinterpretq_u32_u8(sums), 0);
}

// Packs the kept bytes of the 8-byte group of x that shuffle reads to out;
// returns how many.
inline std::size_t Compact8(uint8x16_t x, unsigned mask, const std::uint8_t (&shuffle)[256][8], std::uint8_t* out) {
  vst1_u8(out, vqtbl1_u8(x, vld1_u8(shuffle[mask])));
  return kCompact.count[mask];
}

// The kept bytes of a (mask bits 0..15) and b (bits 16..31) at out; the
// stores stay below out + 32.
inline std::size_t Compact32(uint8x16_t a, uint8x16_t b, std::uint32_t mask, std::uint8_t* out) {
  std::size_t kept = Compact8(a, mask & 0xff, kCompact.shuffle, out);
  kept += Compact8(a, (mask >> 8) & 0xff, kCompact.shuffle_high, out + kept);
  kept += Compact8(b, (mask >> 16) & 0xff, kCompact.shuffle, out + kept);
  return kept + Compact8(b, mask >> 24, kCompact.shuffle_high, out + kept);
}

}  // namespace quelbix::strip_neon
