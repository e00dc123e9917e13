// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// AVX2: the classification of the AVX2 strip kernel, with a popcount in place
// of the compaction. AVX-512 VBMI: the table as a 256-bit map, one vpermb for
// the byte of the map and one vpshufb for the bit (cheaper than the strip
// kernel's two vpermi2b and a blend). The SSSE3 one stands beside its strip
// kernel, whose classification it shares. Only the functions carry the target.
#include "strip/kernels/count_kernel.h"

#include "strip/kernels/keep_bits.h"

#if defined(QUELBIX_HAVE_X86_KERNELS)
#include <immintrin.h>

#include "strip/kernels/x86_shuffle_helpers.h"
#endif

namespace quelbix {

// The kept bytes summed into two running totals, 4 bytes each per 8: each
// lookup folds into its add, and the two chains run side by side.
std::size_t CountNotAllowedScalar(const std::uint8_t* in, std::size_t n, const CharTable& table) {
  const KeepBits keep = MakeKeepBits(table);
  std::size_t low = 0, high = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint8_t* b = in + i;
    low += keep.of[b[0]] + keep.of[b[1]] + keep.of[b[2]] + keep.of[b[3]];
    high += keep.of[b[4]] + keep.of[b[5]] + keep.of[b[6]] + keep.of[b[7]];
  }
  std::size_t allowed = low + high;
  for (; i < n; ++i) allowed += keep.of[in[i]];
  return n - allowed;
}

#if defined(QUELBIX_HAVE_X86_KERNELS)

__attribute__((target(QUELBIX_AVX2_TARGET))) std::size_t CountNotAllowedAvx2(const std::uint8_t* in, std::size_t n,
                                                                             const CharTable& table) {
  const strip_x86::NibbleBitmap bitmap = strip_x86::MakeNibbleBitmap(table);
  const __m256i low = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bitmap.low)));
  const __m256i high = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bitmap.high)));
  const __m256i bit_of_high_nibble = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2,
                                                      4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m256i low_nibbles = _mm256_set1_epi8(0x0f);
  const __m256i top_bit = _mm256_set1_epi8(-128);
  std::size_t allowed = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    // vpshufb yields 0 where the index has its top bit set, so each lookup
    // answers only for its own half of the high nibbles.
    const __m256i row =
        _mm256_or_si256(_mm256_shuffle_epi8(low, x), _mm256_shuffle_epi8(high, _mm256_xor_si256(x, top_bit)));
    const __m256i bit = _mm256_shuffle_epi8(bit_of_high_nibble, _mm256_and_si256(_mm256_srli_epi16(x, 4), low_nibbles));
    const auto mask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit)));
    allowed += static_cast<std::size_t>(_mm_popcnt_u32(mask));
  }
  return (i - allowed) + CountNotAllowedScalar(in + i, n - i, table);
}

namespace {

// The table as 256 bits: bit v & 7 of byte v >> 3 is set when v is allowed;
// the 32 bytes twice, for the 6-bit index of vpermb.
struct Bitmap512 {
  __m512i bits;
  __m512i bit_of_low3;  // in each qword, byte b holds 1 << b
};

__attribute__((target(QUELBIX_AVX512VBMI2_TARGET), always_inline)) inline Bitmap512 MakeBitmap512(
    const CharTable& table) {
  alignas(64) std::uint8_t bits[64] = {};
  for (std::size_t value = 0; value < table.size(); ++value)
    if (table[value] != 0) bits[value >> 3] = static_cast<std::uint8_t>(bits[value >> 3] | 1u << (value & 7));
  for (std::size_t i = 0; i < 32; ++i) bits[32 + i] = bits[i];
  return {_mm512_load_si512(bits), _mm512_set1_epi64(static_cast<long long>(0x8040201008040201ull))};
}

// Byte i of the result is non-zero when byte i of x is allowed. The 16-bit
// shift leaves the neighbour's bits in bits 5..7 of each index; vpermb reads
// bits 0..5 only, and bit 5 picks the second copy of the same 32 bytes.
__attribute__((target(QUELBIX_AVX512VBMI2_TARGET), always_inline)) inline __m512i Allowed512(const Bitmap512& map,
                                                                                             __m512i x) {
  // The zero-masked form: the plain one starts from an undefined vector,
  // which GCC takes for an uninitialised one.
  const __m512i byte = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_srli_epi16(x, 3), map.bits);
  const __m512i bit = _mm512_shuffle_epi8(map.bit_of_low3, _mm512_and_si512(x, _mm512_set1_epi8(7)));
  return _mm512_and_si512(byte, bit);
}

}  // namespace

__attribute__((target(QUELBIX_AVX512VBMI2_TARGET))) std::size_t CountNotAllowedAvx512Vbmi2(const std::uint8_t* in,
                                                                                           std::size_t n,
                                                                                           const CharTable& table) {
  const Bitmap512 map = MakeBitmap512(table);
  const __m512i one = _mm512_set1_epi8(1);
  // The counts are summed per byte lane, which holds 255 at most, and folded
  // into 64-bit lanes before that: no mask goes through a general register
  // on the way, which keeps the shuffle port free for the lookups.
  constexpr std::size_t kLaneRounds = 255;
  __m512i total = _mm512_setzero_si512();
  std::size_t i = 0;
  while (i + 64 <= n) {
    __m512i lanes = _mm512_setzero_si512();
    for (std::size_t round = 0; round < kLaneRounds && i + 64 <= n; ++round, i += 64)
      lanes = _mm512_add_epi8(lanes, _mm512_min_epu8(Allowed512(map, _mm512_loadu_si512(in + i)), one));
    total = _mm512_add_epi64(total, _mm512_sad_epu8(lanes, _mm512_setzero_si512()));
  }
  // Summed by hand: GCC 12 warns of an uninitialised vector inside
  // _mm512_reduce_add_epi64 at -O3.
  alignas(64) std::uint64_t sums[8];
  _mm512_store_si512(sums, total);
  std::size_t allowed = 0;
  for (std::uint64_t sum : sums) allowed += static_cast<std::size_t>(sum);
  if (i < n) {
    // A masked load: nothing read past the block.
    const __mmask64 valid = _bzhi_u64(~0ull, static_cast<unsigned>(n - i));
    const __mmask64 hits =
        _mm512_test_epi8_mask(Allowed512(map, _mm512_maskz_loadu_epi8(valid, in + i)), _mm512_set1_epi8(-1));
    allowed += static_cast<std::size_t>(_mm_popcnt_u64(hits & valid));
  }
  return n - allowed;
}

#endif  // QUELBIX_HAVE_X86_KERNELS

}  // namespace quelbix
