// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The compaction of 16 bytes by a keep mask, shared by the SSSE3 kernels (the
// byte one and the UTF-8 one). Its function carries the SSSE3 target, so only
// files whose callers do may include it.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "strip/kernels/block_kernels.h"
#include "strip/kernels/compact_table.h"
#include "strip/kernels/x86_shuffle_helpers.h"

namespace quelbix::strip_x86 {

#define QUELBIX_TARGET_SSSE3_INLINE __attribute__((target(QUELBIX_SSSE3_TARGET), always_inline)) inline

// Writes the kept bytes of x (mask: 16 bits) at out; returns how many. The
// two stores stay below out + 16.
QUELBIX_TARGET_SSSE3_INLINE std::size_t Compact16(__m128i x, unsigned mask, std::uint8_t* out) {
  const unsigned m0 = mask & 0xff;
  const unsigned m1 = mask >> 8;
  const __m128i packed = _mm_shuffle_epi8(x, LaneShuffle(m0, m1));
  const std::size_t k0 = kCompact.count[m0];
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
  _mm_storeh_pi(reinterpret_cast<__m64*>(out + k0), _mm_castsi128_ps(packed));
  return k0 + kCompact.count[m1];
}

#undef QUELBIX_TARGET_SSSE3_INLINE

}  // namespace quelbix::strip_x86
