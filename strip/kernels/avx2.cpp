// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// AVX2 kernel: 32 bytes at a time. The SSSE3 scheme on both 128-bit lanes:
// nibble lookup with vpshufb, one pshufb per lane from the 8-byte shuffle
// tables that packs each 8-byte group to its front, then four 8-byte stores
// whose offsets are prefix popcounts of the mask (so only one add per 32
// bytes is serial). The bytes go in runs of 256 classified together: a run
// kept whole, as most of clean text is, is stored as it is; any other is
// compacted without a branch per group. Text with a byte to drop every few
// hundred (an accent, a control byte) made a branch per group mispredict so
// often that it halved the speed.
// Only the functions carry the target.
#include "strip/kernels/block_kernels.h"

#if defined(QUELBIX_HAVE_X86_KERNELS)
#include <immintrin.h>

#include "strip/kernels/avx2_compact.h"
#include "strip/kernels/x86_shuffle_helpers.h"

namespace quelbix {

namespace {

#define QUELBIX_TARGET_AVX2 __attribute__((target(QUELBIX_AVX2_TARGET), always_inline)) inline

struct Classifier {
  __m256i low;
  __m256i high;
  __m256i bit_of_high_nibble;
  __m256i low_nibbles;
  __m256i top_bit;
};

QUELBIX_TARGET_AVX2 Classifier MakeClassifier(const strip_x86::NibbleBitmap& bitmap) {
  return {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bitmap.low))),
          _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bitmap.high))),
          _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1,
                           2, 4, 8, 16, 32, 64, -128),
          _mm256_set1_epi8(0x0f), _mm256_set1_epi8(-128)};
}

// Bit i of the result is set when byte i of x is allowed.
QUELBIX_TARGET_AVX2 std::uint32_t Classify(const Classifier& c, __m256i x) {
  // vpshufb yields 0 where the index has its top bit set, so each lookup only
  // answers for its own half of the high nibbles.
  const __m256i row =
      _mm256_or_si256(_mm256_shuffle_epi8(c.low, x), _mm256_shuffle_epi8(c.high, _mm256_xor_si256(x, c.top_bit)));
  const __m256i high_nibble = _mm256_and_si256(_mm256_srli_epi16(x, 4), c.low_nibbles);
  const __m256i bit = _mm256_shuffle_epi8(c.bit_of_high_nibble, high_nibble);
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit)));
}

using strip_x86::Compact32;

constexpr std::size_t kGroupsPerRun = 8;
constexpr std::size_t kRunBytes = kGroupsPerRun * 32;

// The kept bytes of in[0, kRunBytes) at out; returns how many. Every group is
// loaded before any store, and the stores stay below out + kRunBytes.
QUELBIX_TARGET_AVX2 std::size_t KeepRun(const Classifier& c, const std::uint8_t* in, std::uint8_t* out) {
  __m256i x[kGroupsPerRun];
  std::uint32_t mask[kGroupsPerRun];
  std::uint32_t all = 0xffffffffu;
  for (std::size_t g = 0; g < kGroupsPerRun; ++g) {
    x[g] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * g));
    mask[g] = Classify(c, x[g]);
    all &= mask[g];
  }
  if (all == 0xffffffffu) {
    for (std::size_t g = 0; g < kGroupsPerRun; ++g) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * g), x[g]);
    return kRunBytes;
  }
  std::size_t kept = 0;
  for (std::size_t g = 0; g < kGroupsPerRun; ++g) kept += Compact32(x[g], mask[g], out + kept);
  return kept;
}

}  // namespace

__attribute__((target(QUELBIX_AVX2_TARGET))) std::size_t StripBlockAvx2(const std::uint8_t* in, std::size_t n,
                                                                        std::uint8_t* out, const CharTable& table) {
  if (n < 32) return StripBlockSsse3(in, n, out, table);
  const Classifier classifier = MakeClassifier(strip_x86::MakeNibbleBitmap(table));
  std::size_t kept = 0;
  std::size_t i = 0;
  // Each group is loaded before anything is stored over it, and the stores
  // end at out + kept + 32 <= out + i + 32 (in place, they never reach bytes
  // not loaded yet).
  for (; i + kRunBytes <= n; i += kRunBytes) kept += KeepRun(classifier, in + i, out + kept);
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    kept += Compact32(x, Classify(classifier, x), out + kept);
  }
  if (i < n) {
    // The last 32 bytes, overlapping the ones done (in place, those may be
    // overwritten already): keep only the bytes from i on, never stored over.
    // Stored bytes must end by out + n, so compact into a local first.
    const unsigned skip = static_cast<unsigned>(32 - (n - i));
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + n - 32));
    const std::uint32_t mask = Classify(classifier, x) >> skip << skip;
    alignas(32) std::uint8_t packed[32];
    const std::size_t k = Compact32(x, mask, packed);
    for (std::size_t j = 0; j < k; ++j) out[kept + j] = packed[j];
    kept += k;
  }
  return kept;
}

// The count: the same classification, with a popcount in place of the
// compaction.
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

}  // namespace quelbix

#endif  // QUELBIX_HAVE_X86_KERNELS
