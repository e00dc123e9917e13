// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The portable kernel, 8 bytes at a time in a 64-bit word. A word whose bytes
// all lie in the longest run of allowed values below 128 (32..126 for the
// built-in set) is found with a few word-wide adds, with no table lookup,
// and copied with one store: most words of text. Any other word is stored
// byte by byte, every byte stored and the next position advanced only past
// kept ones, without a branch. The positions within a word are counted from
// its start, so the only chain from one word to the next is one add (a
// byte-at-a-time loop waits for the add of every byte).
#include <cstring>

#include "filter/kernels/keep_bits.h"
#include "filter/kernels/strip_kernel.h"

namespace quelbix {

namespace {

// The bytes kept from in[0, n) at out, one at a time; returns how many.
std::size_t StripBytes(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const KeepBits& keep) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t byte = in[i];
    out[kept] = byte;
    kept += keep.of[byte];
  }
  return kept;
}

}  // namespace

std::size_t StripBlockScalar(const std::uint8_t* in, std::size_t n,
                             std::uint8_t* out, const CharTable& table) {
  const KeepBits keep = MakeKeepBits(table);
  const AllowedRun run(keep);
  std::size_t kept = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    // In place, the store of byte j lands at or below in + i + j, so every
    // byte is read before anything is stored over it.
    const std::uint64_t word = Load8(in + i);
    std::uint8_t* const to = out + kept;
    if (run.Holds(word)) {
      std::memcpy(to, &word, 8);
      kept += 8;
      continue;
    }
    unsigned at = 0;
#pragma GCC unroll 8
    for (unsigned j = 0; j < 8; ++j) {
      const std::uint8_t byte = in[i + j];
      to[at] = byte;
      at += keep.of[byte];
    }
    kept += at;
  }
  return kept + StripBytes(in + i, n - i, out + kept, keep);
}

}  // namespace quelbix
