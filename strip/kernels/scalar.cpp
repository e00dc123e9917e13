// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The portable kernel, 8 bytes at a time in a 64-bit word, two words per
// round. A word whose bytes all lie in the longest run of allowed values
// below 128 (32..126 for the built-in set) is found with a few word-wide
// adds, with no table lookup, and copied with one store: most words of text.
// Any other word is stored byte by byte, every byte stored and the next
// position advanced only past kept ones, without a branch; its bytes are
// taken from the word already loaded (loading each again cost a third of the
// time on random bytes). The positions
// within a word are counted from its start, so the only chain from one word
// to the next is one add (a byte-at-a-time loop waits for the add of every
// byte). Its time goes into loads and stores: per byte one of each and the
// table's lookup.
#include <cstring>

#include "strip/kernels/block_kernels.h"
#include "strip/kernels/keep_bits.h"

namespace quelbix {

namespace {

// Byte j of the 8 bytes loaded (Load8) as word.
inline std::uint8_t ByteOf(std::uint64_t word, unsigned j) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return static_cast<std::uint8_t>(word >> (56 - 8 * j));
#else
  return static_cast<std::uint8_t>(word >> (8 * j));
#endif
}

// The kept bytes of word (8 bytes loaded with Load8) stored from to; returns
// how many. In place, the word is loaded before anything is stored over it.
inline std::size_t StripWord(std::uint64_t word, std::uint8_t* to, const KeepBits& keep, const AllowedRun& run) {
  if (__builtin_expect(run.Holds(word), 1)) {
    std::memcpy(to, &word, 8);
    return 8;
  }
  std::size_t at = 0;
#pragma GCC unroll 8
  for (unsigned j = 0; j < 8; ++j) {
    const std::uint8_t byte = ByteOf(word, j);
    to[at] = byte;
    at += keep.of[byte];
  }
  return at;
}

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

std::size_t StripBlockScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table) {
  const KeepBits keep = MakeKeepBits(table);
  const AllowedRun run(keep);
  std::size_t kept = 0;
  std::size_t i = 0;
  // Two words a round: measured faster than one, on text and on random bytes.
  for (; i + 16 <= n; i += 16) {
    const std::uint64_t first = Load8(in + i);
    const std::uint64_t second = Load8(in + i + 8);
    kept += StripWord(first, out + kept, keep, run);
    kept += StripWord(second, out + kept, keep, run);
  }
  if (i + 8 <= n) {
    kept += StripWord(Load8(in + i), out + kept, keep, run);
    i += 8;
  }
  return kept + StripBytes(in + i, n - i, out + kept, keep);
}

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

}  // namespace quelbix
