// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// AVX-512 VBMI2 kernel: 64 bytes at a time. Classification by two vpermi2b
// lookups (table bytes 0..127 and 128..255, chosen by each byte's top bit),
// compaction by vpcompressb into a register and one full store (the memory
// form of vpcompressb measured slower here, and is microcoded on Zen 4).
// Only the functions carry the target.
#include "strip/kernels/block_kernels.h"

#if defined(QUELBIX_HAVE_X86_KERNELS)
#include <immintrin.h>

namespace quelbix {

namespace {

#define QUELBIX_TARGET_AVX512 __attribute__((target(QUELBIX_AVX512VBMI2_TARGET), always_inline)) inline

struct Classifier {
  __m512i t0, t1, t2, t3;  // table[0..63], [64..127], [128..191], [192..255]
};

QUELBIX_TARGET_AVX512 Classifier MakeClassifier(const CharTable& table) {
  const std::uint8_t* t = table.data();
  return {_mm512_loadu_si512(t), _mm512_loadu_si512(t + 64), _mm512_loadu_si512(t + 128), _mm512_loadu_si512(t + 192)};
}

// Bit i of the result is set when byte i of x is allowed.
QUELBIX_TARGET_AVX512 __mmask64 Classify(const Classifier& c, __m512i x) {
  const __m512i low = _mm512_permutex2var_epi8(c.t0, x, c.t1);
  const __m512i high = _mm512_permutex2var_epi8(c.t2, x, c.t3);
  const __m512i entry = _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
  return _mm512_test_epi8_mask(entry, entry);
}

}  // namespace

__attribute__((target(QUELBIX_AVX512VBMI2_TARGET))) std::size_t StripBlockAvx512Vbmi2(const std::uint8_t* in,
                                                                                      std::size_t n, std::uint8_t* out,
                                                                                      const CharTable& table) {
  const Classifier classifier = MakeClassifier(table);
  std::size_t kept = 0;
  std::size_t i = 0;
  // Each 64-byte group is loaded before anything is stored over it, and the
  // full store ends at out + kept + 64 <= out + i + 64.
  for (; i + 64 <= n; i += 64) {
    const __m512i x = _mm512_loadu_si512(in + i);
    const __mmask64 keep = Classify(classifier, x);
    _mm512_storeu_si512(out + kept, _mm512_maskz_compress_epi8(keep, x));
    kept += static_cast<std::size_t>(_mm_popcnt_u64(keep));
  }
  if (i < n) {
    // Masked load and store: nothing read or written past the block.
    const __mmask64 valid = _bzhi_u64(~0ull, static_cast<unsigned>(n - i));
    const __m512i x = _mm512_maskz_loadu_epi8(valid, in + i);
    const __mmask64 keep = Classify(classifier, x) & valid;
    const std::size_t k = static_cast<std::size_t>(_mm_popcnt_u64(keep));
    _mm512_mask_storeu_epi8(out + kept, _bzhi_u64(~0ull, static_cast<unsigned>(k)),
                            _mm512_maskz_compress_epi8(keep, x));
    kept += k;
  }
  return kept;
}

// The count: the table as a 256-bit map, one vpermb for the byte of the map
// and one vpshufb for the bit, which is cheaper than the strip's two
// vpermi2b and a blend.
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

}  // namespace quelbix

#endif  // QUELBIX_HAVE_X86_KERNELS
