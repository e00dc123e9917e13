// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// SSSE3 kernel: 16 bytes at a time. Classification by nibble lookup (pshufb
// on the 16 x 16 bit matrix of the table), compaction by one pshufb per 16
// bytes from the 8-byte shuffle table, stored as two 8-byte halves.
// Only the functions carry the target, so nothing shared is built for SSSE3.
#include "strip/kernels/block_kernels.h"

#if defined(QUELBIX_HAVE_X86_KERNELS)
#include <immintrin.h>

#include "strip/kernels/ssse3_compact.h"
#include "strip/kernels/x86_shuffle_helpers.h"

namespace quelbix {

namespace {

#define QUELBIX_TARGET_SSSE3 __attribute__((target(QUELBIX_SSSE3_TARGET), always_inline)) inline

struct Classifier {
  __m128i low;
  __m128i high;
  __m128i bit_of_high_nibble;
  __m128i low_nibbles;
  __m128i top_bit;
};

QUELBIX_TARGET_SSSE3 Classifier MakeClassifier(const strip_x86::NibbleBitmap& bitmap) {
  return {_mm_load_si128(reinterpret_cast<const __m128i*>(bitmap.low)),
          _mm_load_si128(reinterpret_cast<const __m128i*>(bitmap.high)),
          _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128), _mm_set1_epi8(0x0f),
          _mm_set1_epi8(-128)};
}

// Byte i of the result is 0xff when byte i of x is allowed, else 0.
QUELBIX_TARGET_SSSE3 __m128i AllowedLanes(const Classifier& c, __m128i x) {
  // pshufb yields 0 where the index has its top bit set, so each lookup only
  // answers for its own half of the high nibbles.
  const __m128i row = _mm_or_si128(_mm_shuffle_epi8(c.low, x), _mm_shuffle_epi8(c.high, _mm_xor_si128(x, c.top_bit)));
  const __m128i high_nibble = _mm_and_si128(_mm_srli_epi16(x, 4), c.low_nibbles);
  const __m128i bit = _mm_shuffle_epi8(c.bit_of_high_nibble, high_nibble);
  return _mm_cmpeq_epi8(_mm_and_si128(row, bit), bit);
}

// Bit i of the result is set when byte i of x is allowed.
QUELBIX_TARGET_SSSE3 unsigned Classify(const Classifier& c, __m128i x) {
  return static_cast<unsigned>(_mm_movemask_epi8(AllowedLanes(c, x)));
}

using strip_x86::Compact16;

}  // namespace

__attribute__((target(QUELBIX_SSSE3_TARGET))) std::size_t StripBlockSsse3(const std::uint8_t* in, std::size_t n,
                                                                          std::uint8_t* out, const CharTable& table) {
  if (n < 16) return StripBlockScalar(in, n, out, table);
  const Classifier classifier = MakeClassifier(strip_x86::MakeNibbleBitmap(table));
  std::size_t kept = 0;
  std::size_t i = 0;
  // Each 16-byte group is loaded before anything is stored over it, and the
  // stores end at out + kept + 16 <= out + i + 16.
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    kept += Compact16(x, Classify(classifier, x), out + kept);
  }
  if (i < n) {
    // The last 16 bytes, overlapping the ones done (in place, those may be
    // overwritten already): keep only the bytes from i on, never stored over.
    // Stored bytes must end by out + n, so compact into a local first.
    const unsigned skip = static_cast<unsigned>(16 - (n - i));
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16));
    const unsigned mask = Classify(classifier, x) >> skip << skip;
    alignas(16) std::uint8_t packed[16];
    const std::size_t k = Compact16(x, mask, packed);
    for (std::size_t j = 0; j < k; ++j) out[kept + j] = packed[j];
    kept += k;
  }
  return kept;
}

// SSSE3 CPUs may lack POPCNT: the allowed bytes are summed per byte lane
// (255 rounds at most before a lane could wrap), then folded with psadbw.
__attribute__((target(QUELBIX_SSSE3_TARGET))) std::size_t CountNotAllowedSsse3(const std::uint8_t* in, std::size_t n,
                                                                               const CharTable& table) {
  const Classifier classifier = MakeClassifier(strip_x86::MakeNibbleBitmap(table));
  constexpr std::size_t kLaneRounds = 255;
  __m128i total = _mm_setzero_si128();
  std::size_t i = 0;
  while (i + 16 <= n) {
    __m128i lanes = _mm_setzero_si128();
    for (std::size_t round = 0; round < kLaneRounds && i + 16 <= n; ++round, i += 16)
      lanes = _mm_sub_epi8(lanes, AllowedLanes(classifier, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
    total = _mm_add_epi64(total, _mm_sad_epu8(lanes, _mm_setzero_si128()));
  }
  const std::size_t allowed = static_cast<std::size_t>(_mm_cvtsi128_si64(total)) +
                              static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
  return (i - allowed) + CountNotAllowedScalar(in + i, n - i, table);
}

}  // namespace quelbix

#endif  // QUELBIX_HAVE_X86_KERNELS
