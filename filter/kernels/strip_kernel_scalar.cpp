// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/kernels/strip_kernel.h"

namespace quelbix {

std::size_t StripBlockScalar(const std::uint8_t* in, std::size_t n,
                             std::uint8_t* out, const CharTable& table) {
  // Branch-free: always store, advance only past kept bytes.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t byte = in[i];
    out[kept] = byte;
    kept += table[byte] != 0;
  }
  return kept;
}

}  // namespace quelbix
