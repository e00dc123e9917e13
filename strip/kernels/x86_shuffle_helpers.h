// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Shared by the SSSE3 and AVX2 kernels: the nibble bitmaps of a table and the
// compaction shuffles of a 16-byte lane. Plain code only (no target-specific instructions), so
// it can be included by files whose functions carry different targets.
#pragma once

#include <emmintrin.h>  // SSE2: part of every x86-64 CPU

#include <cstddef>
#include <cstdint>

#include "settings/char_table.h"
#include "strip/kernels/compact_table.h"

namespace quelbix::strip_x86 {

// The table as a 16 x 16 bit matrix indexed by the low nibble: bit h of
// low[l] is set when byte (h << 4 | l) is allowed, for h = 0..7; bit h - 8 of
// high[l] likewise for h = 8..15.
struct NibbleBitmap {
  alignas(16) std::uint8_t low[16];
  alignas(16) std::uint8_t high[16];
};

// Row h of the table (entries h * 16 .. h * 16 + 15) gives bit h & 7 of
// every byte of low or high: 16 loads and compares, a few ns per call.
inline NibbleBitmap MakeNibbleBitmap(const CharTable& table) {
  const __m128i zero = _mm_setzero_si128();
  __m128i low = zero;
  __m128i high = zero;
  for (int h = 0; h < 16; ++h) {
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data() + h * 16));
    const __m128i bit = _mm_andnot_si128(_mm_cmpeq_epi8(row, zero), _mm_set1_epi8(static_cast<char>(1 << (h & 7))));
    if (h < 8)
      low = _mm_or_si128(low, bit);
    else
      high = _mm_or_si128(high, bit);
  }
  NibbleBitmap bitmap;
  _mm_store_si128(reinterpret_cast<__m128i*>(bitmap.low), low);
  _mm_store_si128(reinterpret_cast<__m128i*>(bitmap.high), high);
  return bitmap;
}

// The 8-byte shuffles of groups m0 (bytes 0..7) and m1 (bytes 8..15) of a
// 16-byte lane as one pshufb control: each group packed to its own front.
inline __m128i LaneShuffle(unsigned m0, unsigned m1) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompact.shuffle[m0])),
                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompact.shuffle_high[m1])));
}

}  // namespace quelbix::strip_x86
