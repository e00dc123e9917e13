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

}  // namespace quelbix

#endif  // QUELBIX_HAVE_X86_KERNELS
