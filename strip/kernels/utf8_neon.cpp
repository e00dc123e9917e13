// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// NEON UTF-8 kernel (arm64): the AVX2 one's scheme on 32-byte steps of two
// vectors. A lead C2..F4 is a valid start when the bytes 1, 2 and 3 on
// (vext with the next vector) are the continuations its value and length
// need; masks of the starts of any length, of 3 or more and of 4 come from
// the lanes' bit weights, and in the bit domain each start covers itself and
// the next 1, 2 or 3 bytes. The keep mask is 64 bits wide, so a character
// that crosses into the next step is decided here and the bytes it covers
// there are carried. Compaction as in the byte kernel; the last bytes go
// through a zero-padded copy.
#include "strip/kernels/block_kernels.h"

#if defined(QUELBIX_HAVE_NEON_KERNELS)
#include <arm_neon.h>

#include <cstring>

#include "strip/kernels/neon_helpers.h"
#include "strip/kernels/utf8_decode.h"
#include "strip/kernels/utf8_kernels.h"

namespace quelbix {

namespace {

using strip_neon::AllowedLanes;
using strip_neon::Classifier;
using strip_neon::Compact32;
using strip_neon::Mask32;

// The table's entries 0..127 only: the others mean nothing in this mode.
Classifier MakeAsciiClassifier(const CharTable& table) {
  CharTable ascii{};
  for (std::size_t value = 0; value < 128; ++value) ascii[value] = table[value];
  return strip_neon::MakeClassifier(ascii);
}

inline uint8x16_t Is(uint8x16_t x, std::uint8_t value) { return vceqq_u8(x, vdupq_n_u8(value)); }

inline uint8x16_t Continuation(uint8x16_t x) { return vceqq_u8(vandq_u8(x, vdupq_n_u8(0xC0)), vdupq_n_u8(0x80)); }

// Valid starts among the 16 bytes x, whose next 16 are after: leads C2..F4
// whose second byte is a continuation their value allows (not below A0
// after E0, overlong, or after C2, a C1 control; not below 90 after F0; not
// from A0 on after ED, a surrogate; not from 90 on after F4, past U+10FFFF),
// followed by the continuations of their length.
struct Starts {
  uint8x16_t any;
  uint8x16_t three_up;
  uint8x16_t four;
};

inline Starts StartsOf(uint8x16_t x, uint8x16_t after) {
  const uint8x16_t second = vextq_u8(x, after, 1);
  const uint8x16_t lead = vandq_u8(vcgeq_u8(x, vdupq_n_u8(0xC2)), vcleq_u8(x, vdupq_n_u8(0xF4)));
  const uint8x16_t excluded_by_a0 =
      vbslq_u8(vcltq_u8(second, vdupq_n_u8(0xA0)), vorrq_u8(Is(x, 0xE0), Is(x, 0xC2)), Is(x, 0xED));
  const uint8x16_t excluded_by_90 = vbslq_u8(vcltq_u8(second, vdupq_n_u8(0x90)), Is(x, 0xF0), Is(x, 0xF4));
  const uint8x16_t three_up = vcgeq_u8(x, vdupq_n_u8(0xE0));
  const uint8x16_t four = vcgeq_u8(x, vdupq_n_u8(0xF0));
  const uint8x16_t lacking = vorrq_u8(vbicq_u8(three_up, Continuation(vextq_u8(x, after, 2))),
                                      vbicq_u8(four, Continuation(vextq_u8(x, after, 3))));
  const uint8x16_t valid =
      vandq_u8(vbicq_u8(lead, vorrq_u8(vorrq_u8(excluded_by_a0, excluded_by_90), lacking)), Continuation(second));
  return {valid, vandq_u8(valid, three_up), vandq_u8(valid, four)};
}

struct Step {
  uint8x16_t a;
  uint8x16_t b;
};

inline Step Load(const std::uint8_t* p) { return {vld1q_u8(p), vld1q_u8(p + 16)}; }

// The bits kept by the starts in the step x, whose next 16 bytes are after,
// the step starting on a character boundary: bits 0..31 for its bytes, 32..34
// for the bytes of the next step a character from x runs into.
inline std::uint64_t KeepOfStep(const Classifier& c, const Step& x, uint8x16_t after) {
  const std::uint64_t ascii = Mask32(AllowedLanes(c, x.a), AllowedLanes(c, x.b));
  if (vmaxvq_u8(vorrq_u8(x.a, x.b)) < 0x80) return ascii;  // no starts here
  const Starts low = StartsOf(x.a, x.b);
  const Starts high = StartsOf(x.b, after);
  const std::uint64_t starts = Mask32(low.any, high.any);
  const std::uint64_t starts3 = Mask32(low.three_up, high.three_up);
  const std::uint64_t starts4 = Mask32(low.four, high.four);
  return ascii | starts | starts << 1 | starts3 << 2 | starts4 << 3;
}

using utf8::NextKeep;
using utf8::Position;

// One step, loaded before anything is stored; the stores stay below
// out + kept + 32.
inline std::size_t StripStep(const Step& x, std::uint32_t keep, std::uint8_t* out) {
  if (keep == 0xffffffffu) {
    vst1q_u8(out, x.a);
    vst1q_u8(out + 16, x.b);
    return 32;
  }
  return Compact32(x.a, x.b, keep, out);
}

// The last end - at < 48 bytes, from a zero-padded copy, compacted into a
// local buffer first so that nothing is stored at or past out + end.
void StripTail(const Classifier& c, const std::uint8_t* in, std::size_t end, std::uint8_t* out, Position& p) {
  const std::size_t left = end - p.at;
  if (left == 0) return;  // in and out may be null
  alignas(16) std::uint8_t padded[96] = {};
  std::memcpy(padded, in + p.at, left);
  alignas(16) std::uint8_t packed[64];
  std::size_t packed_size = 0;
  for (std::size_t s = 0; s * 32 < left; ++s) {
    const Step x = Load(padded + 32 * s);
    const std::size_t in_step = left - 32 * s;
    const std::uint32_t present = in_step >= 32 ? 0xffffffffu : (1u << in_step) - 1;
    const std::uint32_t keep = NextKeep(KeepOfStep(c, x, vld1q_u8(padded + 32 * s + 32)), p.carry) & present;
    packed_size += Compact32(x.a, x.b, keep, packed + packed_size);
  }
  std::memcpy(out + p.kept, packed, packed_size);
  p.kept += packed_size;
  p.at = end;
}

}  // namespace

Utf8Stripped StripUtf8Neon(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table,
                           bool at_end) {
  // Decided before any store, which in place may overwrite those bytes.
  const std::size_t end = at_end ? n : utf8::HeldBackFrom(in, n);
  const Classifier classifier = MakeAsciiClassifier(table);
  Position p{0, 0, 0};
  // Each step looks 16 bytes past its own.
  for (; p.at + 48 <= end; p.at += 32) {
    const Step x = Load(in + p.at);
    const std::uint32_t keep = NextKeep(KeepOfStep(classifier, x, vld1q_u8(in + p.at + 32)), p.carry);
    p.kept += StripStep(x, keep, out + p.kept);
  }
  StripTail(classifier, in, end, out, p);
  return {end, p.kept};
}

// Steps whose every byte is kept count nothing and go by vector; any other
// is counted a unit at a time, from the character boundary where it starts
// to the first boundary past it.
Utf8Counted CountUtf8Neon(const std::uint8_t* in, std::size_t n, const CharTable& table, bool at_end) {
  const std::size_t end = at_end ? n : utf8::HeldBackFrom(in, n);
  const Classifier classifier = MakeAsciiClassifier(table);
  Utf8Counted counted = utf8::NothingCounted();
  std::size_t at = 0;
  while (at + 48 <= end) {
    const std::uint64_t keep = KeepOfStep(classifier, Load(in + at), vld1q_u8(in + at + 32));
    if (static_cast<std::uint32_t>(keep) == 0xffffffffu)
      at += 32 + utf8::CarriedBytes(static_cast<std::uint32_t>(keep >> 32));
    else
      at = utf8::CountUnits(in, end, at, at + 32, table, true, counted);
  }
  utf8::CountUnits(in, end, at, end, table, true, counted);
  counted.consumed = end;
  return counted;
}

}  // namespace quelbix

#endif  // QUELBIX_HAVE_NEON_KERNELS
