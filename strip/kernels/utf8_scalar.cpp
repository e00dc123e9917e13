// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The portable UTF-8 kernel: a unit at a time, but for words of 8 bytes below
// 0x80, which are stripped as the byte kernel does (text is mostly those).
#include <cstring>

#include "strip/kernels/keep_bits.h"
#include "strip/kernels/utf8_decode.h"
#include "strip/kernels/utf8_kernels.h"

namespace quelbix {

namespace {

bool IsAscii(std::uint64_t word) { return (word & kTopBits) == 0; }

// The allowed bytes of a word of 8 bytes below 0x80 stored from to; returns
// how many. Every byte is stored, the position advanced past kept ones only.
std::size_t StripAsciiWord(const std::uint8_t* from, std::uint64_t word, std::uint8_t* to, const KeepBits& keep,
                           const AllowedRun& run) {
  if (run.Holds(word)) {
    std::memcpy(to, &word, 8);
    return 8;
  }
  std::size_t at = 0;
#pragma GCC unroll 8
  for (unsigned j = 0; j < 8; ++j) {
    to[at] = from[j];
    at += keep.of[from[j]];
  }
  return at;
}

// The not-allowed bytes of a word of 8 bytes below 0x80 at in + at.
void CountAsciiWord(const std::uint8_t* in, std::size_t at, const KeepBits& keep, Utf8Counted& counted) {
  const std::uint8_t* b = in + at;
  const std::size_t allowed = keep.of[b[0]] + keep.of[b[1]] + keep.of[b[2]] + keep.of[b[3]] + keep.of[b[4]] +
                              keep.of[b[5]] + keep.of[b[6]] + keep.of[b[7]];
  if (allowed == 8) return;
  if (counted.not_allowed == 0) {
    std::size_t j = 0;
    while (keep.of[b[j]]) ++j;
    counted.first_not_allowed = at + j;
  }
  counted.not_allowed += 8 - allowed;
}

}  // namespace

Utf8Stripped StripUtf8Scalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table,
                             bool at_end) {
  const KeepBits keep = MakeKeepBits(table);
  const AllowedRun run(keep);
  Utf8Stripped done{0, 0};
  while (done.consumed + 8 <= n) {
    const std::uint64_t word = Load8(in + done.consumed);
    if (IsAscii(word)) {
      done.kept += StripAsciiWord(in + done.consumed, word, out + done.kept, keep, run);
      done.consumed += 8;
    } else {
      done = utf8::StripUnits(in, n, done.consumed, done.consumed + 8, out, done.kept, table, at_end);
    }
  }
  return utf8::StripUnits(in, n, done.consumed, n, out, done.kept, table, at_end);
}

Utf8Counted CountUtf8Scalar(const std::uint8_t* in, std::size_t n, const CharTable& table, bool at_end) {
  const KeepBits keep = MakeKeepBits(table);
  Utf8Counted counted = utf8::NothingCounted();
  std::size_t at = 0;
  while (at + 8 <= n) {
    if (IsAscii(Load8(in + at))) {
      CountAsciiWord(in, at, keep, counted);
      at += 8;
    } else {
      at = utf8::CountUnits(in, n, at, at + 8, table, at_end, counted);
    }
  }
  counted.consumed = utf8::CountUnits(in, n, at, n, table, at_end, counted);
  return counted;
}

}  // namespace quelbix
