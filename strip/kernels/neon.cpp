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

#include "strip/kernels/neon_helpers.h"

namespace quelbix {

using strip_neon::AllowedLanes;
using strip_neon::Classifier;
using strip_neon::Compact32;
using strip_neon::MakeClassifier;
using strip_neon::Mask32;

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
