// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The compaction of 32 bytes by a keep mask, shared by the AVX2 kernels (the
// byte one and the UTF-8 one). Its functions carry the AVX2 target, so only
// files whose callers do may include it.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "strip/kernels/block_kernels.h"
#include "strip/kernels/x86_shuffle_helpers.h"

namespace quelbix::strip_x86 {

#define QUELBIX_TARGET_AVX2_INLINE __attribute__((target(QUELBIX_AVX2_TARGET), always_inline)) inline

QUELBIX_TARGET_AVX2_INLINE std::size_t Count(std::uint32_t bits) {
  return static_cast<std::size_t>(_mm_popcnt_u32(bits));
}

// Writes the kept bytes of x (mask: 32 bits) at out; returns how many. The
// stores stay below out + 32.
QUELBIX_TARGET_AVX2_INLINE std::size_t Compact32(__m256i x, std::uint32_t mask, std::uint8_t* out) {
  // Each 128-bit lane packed on its own, one 8-byte group to each half.
  const __m128i low = _mm_shuffle_epi8(_mm256_castsi256_si128(x), LaneShuffle(mask & 0xff, (mask >> 8) & 0xff));
  const __m128i high = _mm_shuffle_epi8(_mm256_extracti128_si256(x, 1), LaneShuffle((mask >> 16) & 0xff, mask >> 24));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), low);
  _mm_storeh_pi(reinterpret_cast<__m64*>(out + Count(mask & 0xff)), _mm_castsi128_ps(low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + Count(mask & 0xffff)), high);
  _mm_storeh_pi(reinterpret_cast<__m64*>(out + Count(mask & 0xffffff)), _mm_castsi128_ps(high));
  return Count(mask);
}

#undef QUELBIX_TARGET_AVX2_INLINE

}  // namespace quelbix::strip_x86
