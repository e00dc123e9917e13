// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// NEON kernel (arm64): 32 bytes at a time, the SSSE3 scheme in AArch64's
// terms. Classification by nibble lookup: tbl on the 32 rows of the table's
// bit matrix, picked by the low nibble and the top bit, and tbl for the bit
// of the high nibble. The four 8-bit masks come from pairwise adds of the
// lanes' bit weights; each 8-byte group is packed by one tbl from the 8-byte
// shuffle table and stored with one 8-byte store. A group kept whole is
// stored as it is. Advanced SIMD is part of every arm64 CPU Debian runs on,
// so the file needs no target attribute.
#include "strip/kernels/block_kernels.h"

#if defined(QUELBIX_HAVE_NEON_KERNELS)
#include <arm_neon.h>

#include "strip/kernels/compact_table.h"

namespace quelbix {

namespace {

struct Classifier {
  // Byte 2 * l + t: bit h & 7 set when byte (h << 4 | l) is allowed, for the
  // high nibbles h of half t (t = 0: h < 8; t = 1: h >= 8).
  uint8x16x2_t rows;
  uint8x16_t bit_of_high_nibble;  // 1 << (h & 7)
  uint8x16_t index_bits;          // the 5 bits of a row index
};

Classifier MakeClassifier(const CharTable& table) {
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

}  // namespace

std::size_t StripBlockNeon(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table) {
  const Classifier classifier = MakeClassifier(table);
  std::size_t kept = 0;
  std::size_t i = 0;
  // Each 32-byte group is loaded before anything is stored over it, and the
  // stores end at out + kept + 32 <= out + i + 32.
  for (; i + 32 <= n; i += 32) {
    const uint8x16_t a = vld1q_u8(in + i);
    const uint8x16_t b = vld1q_u8(in + i + 16);
    const std::uint32_t mask = Mask32(AllowedLanes(classifier, a), AllowedLanes(classifier, b));
    if (mask == 0xffffffffu) {
      vst1q_u8(out + kept, a);
      vst1q_u8(out + kept + 16, b);
      kept += 32;
    } else {
      kept += Compact32(a, b, mask, out + kept);
    }
  }
  return kept + StripBlockScalar(in + i, n - i, out + kept, table);
}

// The allowed bytes summed per byte lane (255 rounds at most before a lane
// could wrap), then across the lanes.
std::size_t CountNotAllowedNeon(const std::uint8_t* in, std::size_t n, const CharTable& table) {
  const Classifier classifier = MakeClassifier(table);
  constexpr std::size_t kLaneRounds = 255;
  std::size_t allowed = 0;
  std::size_t i = 0;
  while (i + 16 <= n) {
    uint8x16_t lanes = vdupq_n_u8(0);
    for (std::size_t round = 0; round < kLaneRounds && i + 16 <= n; ++round, i += 16)
      lanes = vsubq_u8(lanes, AllowedLanes(classifier, vld1q_u8(in + i)));
    allowed += vaddlvq_u8(lanes);
  }
  return (i - allowed) + CountNotAllowedScalar(in + i, n - i, table);
}

}  // namespace quelbix

#endif  // QUELBIX_HAVE_NEON_KERNELS
