// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// AVX2 UTF-8 kernel: 32 bytes a step. A lead C2..F4 is a valid start when
// the step shifted by one byte holds a continuation byte its value allows
// there, and, for 3 and 4 bytes, the step shifted by 2 and 3 holds
// continuation bytes: compares in the vector. Three movemasks give the
// starts of any length, of 3 or more and of 4; in the bit domain (bit i for
// byte i) each covers itself and the next 1, 2 or 3 bytes, and with the
// allowed ASCII that is the keep mask. It is 64 bits wide, so a character
// that crosses into the next step is decided here; the bytes it covers there
// are carried. Kept bytes are compacted as in the byte kernel, runs of 256
// kept whole stored as they are. The last bytes of a block go through a
// zero-padded copy (a zero is ASCII, so a character the block cuts short is
// not kept).
// Only the functions carry the target.
#include "strip/kernels/block_kernels.h"

#if defined(QUELBIX_HAVE_X86_KERNELS)
#include <immintrin.h>

#include <cstring>

#include "strip/kernels/avx2_compact.h"
#include "strip/kernels/utf8_decode.h"
#include "strip/kernels/utf8_kernels.h"
#include "strip/kernels/utf8_x86_splats.h"
#include "strip/kernels/x86_shuffle_helpers.h"

namespace quelbix {

namespace {

#define QUELBIX_TARGET_AVX2 __attribute__((target(QUELBIX_AVX2_TARGET), always_inline)) inline

using strip_x86::Compact32;
using strip_x86::Count;

// The table's entries 0..127 as a nibble lookup (only the low bitmap: pshufb
// gives 0 for an index with its top bit set, and such a byte then fails the
// test), and the byte values in every lane.
struct Classifier {
  __m256i low;
  __m256i bit_of_high_nibble;
  __m256i low_nibbles;
  __m256i splat[kUtf8Splats];
};

QUELBIX_TARGET_AVX2 Classifier MakeClassifier(const CharTable& table) {
  const strip_x86::NibbleBitmap bitmap = strip_x86::MakeNibbleBitmap(table);
  Classifier c{_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bitmap.low))),
               _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64,
                                -128, 1, 2, 4, 8, 16, 32, 64, -128),
               _mm256_set1_epi8(0x0f),
               {}};
  // Hidden from the optimizer: GCC would otherwise make each value again
  // every step (three instructions) once registers run out, rather than
  // have the compares read it from memory.
  for (int v = 0; v < kUtf8Splats; ++v) {
    c.splat[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kUtf8SplatRows.row[v]));
    asm("" : "+x"(c.splat[v]));
  }
  return c;
}

QUELBIX_TARGET_AVX2 std::uint32_t MaskOf(__m256i lanes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
}

QUELBIX_TARGET_AVX2 std::uint32_t AsciiAllowed(const Classifier& c, __m256i x) {
  const __m256i row = _mm256_shuffle_epi8(c.low, x);
  const __m256i bit =
      _mm256_shuffle_epi8(c.bit_of_high_nibble, _mm256_and_si256(_mm256_srli_epi16(x, 4), c.low_nibbles));
  return MaskOf(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit));
}

QUELBIX_TARGET_AVX2 __m256i Equal(const Classifier& c, __m256i x, Utf8Splat value) {
  return _mm256_cmpeq_epi8(x, c.splat[value]);
}
// Signed compares: bytes from 0x80 on are the negative ones.
QUELBIX_TARGET_AVX2 __m256i Above(const Classifier& c, __m256i x, Utf8Splat value) {
  return _mm256_cmpgt_epi8(x, c.splat[value]);
}
QUELBIX_TARGET_AVX2 __m256i Below(const Classifier& c, __m256i x, Utf8Splat value) {
  return _mm256_cmpgt_epi8(c.splat[value], x);
}

// Continuation bytes, 80..BF.
QUELBIX_TARGET_AVX2 __m256i Continuation(const Classifier& c, __m256i x) { return Below(c, x, kByteC0); }

// Leads C2..F4 unless their second byte, when a continuation byte, is one
// their value excludes: below A0 after E0 (overlong) and after C2 (a C1
// control, which is dropped); below 90 after F0 (overlong); from A0 on after
// ED (a surrogate); from 90 on after F4 (past U+10FFFF).
QUELBIX_TARGET_AVX2 __m256i LeadsNotExcluded(const Classifier& c, __m256i x, __m256i second) {
  const __m256i excluded_by_a0 = _mm256_blendv_epi8(
      Equal(c, x, kByteED), _mm256_or_si256(Equal(c, x, kByteE0), Equal(c, x, kByteC2)), Below(c, second, kByteA0));
  const __m256i excluded_by_90 =
      _mm256_blendv_epi8(Equal(c, x, kByteF4), Equal(c, x, kByteF0), Below(c, second, kByte90));
  const __m256i lead = _mm256_and_si256(Above(c, x, kByteC1), Below(c, x, kByteF5));
  return _mm256_andnot_si256(_mm256_or_si256(excluded_by_a0, excluded_by_90), lead);
}

// The bits kept by the starts in the 32 bytes x, whose next 32 are y, the
// step starting on a character boundary: bits 0..31 for the bytes of x,
// 32..34 for those of y a character from x runs into. A lead is a valid
// start when the continuations its length needs follow it (the vectors x
// shifted by 1, 2 and 3 bytes); it covers itself and the next 1, 2 or 3.
QUELBIX_TARGET_AVX2 std::uint64_t KeepOfStep(const Classifier& c, __m256i x, __m256i y) {
  const std::uint64_t ascii = AsciiAllowed(c, x);
  const __m256i across = _mm256_permute2x128_si256(x, y, 0x21);
  const __m256i second = _mm256_alignr_epi8(across, x, 1);
  const __m256i third = _mm256_alignr_epi8(across, x, 2);
  const __m256i fourth = _mm256_alignr_epi8(across, x, 3);
  // E0..FF and F0..FF, and bytes below 0x80 too: only right for leads.
  const __m256i three_up = Above(c, x, kByteDF);
  const __m256i four = Above(c, x, kByteEF);
  const __m256i lacking = _mm256_or_si256(_mm256_andnot_si256(Continuation(c, third), three_up),
                                          _mm256_andnot_si256(Continuation(c, fourth), four));
  const __m256i valid =
      _mm256_and_si256(_mm256_andnot_si256(lacking, LeadsNotExcluded(c, x, second)), Continuation(c, second));
  const std::uint64_t starts = MaskOf(valid);
  const std::uint64_t starts3 = MaskOf(_mm256_and_si256(valid, three_up));
  const std::uint64_t starts4 = MaskOf(_mm256_and_si256(valid, four));
  return ascii | starts | starts << 1 | starts3 << 2 | starts4 << 3;
}

QUELBIX_TARGET_AVX2 std::uint64_t KeepOfAnyStep(const Classifier& c, __m256i x, __m256i y) {
  if (MaskOf(x) == 0) return AsciiAllowed(c, x);  // no starts here
  return KeepOfStep(c, x, y);
}

QUELBIX_TARGET_AVX2 __m256i Load32(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

constexpr std::size_t kStepsPerRun = 8;
constexpr std::size_t kRunBytes = kStepsPerRun * 32;

using utf8::NextKeep;
using utf8::Position;

// A run of kStepsPerRun steps, every one decided before anything is stored
// (then each is loaded again, to save registers: in place, a step's stores
// end by its own last byte). The stores stay below out + at + kRunBytes.
QUELBIX_TARGET_AVX2 void StripRun(const Classifier& c, const std::uint8_t* in, std::uint8_t* out, Position& p) {
  const std::uint8_t* run = in + p.at;
  std::uint32_t keep[kStepsPerRun];
  std::uint32_t all = 0xffffffffu;
  __m256i any_high = _mm256_setzero_si256();
  for (std::size_t s = 0; s < kStepsPerRun; ++s) any_high = _mm256_or_si256(any_high, Load32(run + 32 * s));
  if (MaskOf(any_high) == 0) {
    // All ASCII, so nothing is carried in (that would be continuations) or
    // out: the table alone decides, as in the byte kernel.
    for (std::size_t s = 0; s < kStepsPerRun; ++s) {
      keep[s] = AsciiAllowed(c, Load32(run + 32 * s));
      all &= keep[s];
    }
  } else {
    // Every step in full: a branch on the ASCII ones among them would
    // often go the wrong way.
    for (std::size_t s = 0; s < kStepsPerRun; ++s) {
      keep[s] = NextKeep(KeepOfStep(c, Load32(run + 32 * s), Load32(run + 32 * s + 32)), p.carry);
      all &= keep[s];
    }
  }
  if (all == 0xffffffffu) {
    for (std::size_t s = 0; s < kStepsPerRun; ++s)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + p.kept + 32 * s), Load32(run + 32 * s));
    p.kept += kRunBytes;
  } else {
    for (std::size_t s = 0; s < kStepsPerRun; ++s) p.kept += Compact32(Load32(run + 32 * s), keep[s], out + p.kept);
  }
  p.at += kRunBytes;
}

QUELBIX_TARGET_AVX2 void StripOneStep(const Classifier& c, const std::uint8_t* in, std::uint8_t* out, Position& p) {
  const __m256i x = Load32(in + p.at);
  const std::uint32_t keep = NextKeep(KeepOfAnyStep(c, x, Load32(in + p.at + 32)), p.carry);
  if (keep == 0xffffffffu) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + p.kept), x);
    p.kept += 32;
  } else {
    p.kept += Compact32(x, keep, out + p.kept);
  }
  p.at += 32;
}

// The last end - at < 64 bytes, from a zero-padded copy, compacted into a
// local buffer first so that nothing is stored at or past out + end.
QUELBIX_TARGET_AVX2 void StripTail(const Classifier& c, const std::uint8_t* in, std::size_t end, std::uint8_t* out,
                                   Position& p) {
  const std::size_t left = end - p.at;
  if (left == 0) return;  // in and out may be null
  alignas(32) std::uint8_t padded[96] = {};
  std::memcpy(padded, in + p.at, left);
  alignas(32) std::uint8_t packed[64];
  std::size_t packed_size = 0;
  for (std::size_t s = 0; s * 32 < left; ++s) {
    const __m256i x = Load32(padded + 32 * s);
    const std::size_t in_step = left - 32 * s;
    const std::uint32_t present = in_step >= 32 ? 0xffffffffu : (1u << in_step) - 1;
    const std::uint32_t keep = NextKeep(KeepOfAnyStep(c, x, Load32(padded + 32 * (s + 1))), p.carry) & present;
    packed_size += Compact32(x, keep, packed + packed_size);
  }
  std::memcpy(out + p.kept, packed, packed_size);
  p.kept += packed_size;
  p.at = end;
}

}  // namespace

__attribute__((target(QUELBIX_AVX2_TARGET))) Utf8Stripped StripUtf8Avx2(const std::uint8_t* in, std::size_t n,
                                                                        std::uint8_t* out, const CharTable& table,
                                                                        bool at_end) {
  // Decided before any store, which in place may overwrite those bytes.
  const std::size_t end = at_end ? n : utf8::HeldBackFrom(in, n);
  const Classifier classifier = MakeClassifier(table);
  Position p{0, 0, 0};
  // Each step looks 32 bytes past its own, so the vector steps stop 64 bytes
  // short of the end; the stores end below out + p.at + 32.
  while (p.at + kRunBytes + 32 <= end) StripRun(classifier, in, out, p);
  while (p.at + 64 <= end) StripOneStep(classifier, in, out, p);
  StripTail(classifier, in, end, out, p);
  return {end, p.kept};
}

// Steps whose every byte is kept count nothing and go by vector; any other
// is counted a unit at a time, from the character boundary where it starts
// to the first boundary past it.
__attribute__((target(QUELBIX_AVX2_TARGET))) Utf8Counted CountUtf8Avx2(const std::uint8_t* in, std::size_t n,
                                                                       const CharTable& table, bool at_end) {
  const std::size_t end = at_end ? n : utf8::HeldBackFrom(in, n);
  const Classifier classifier = MakeClassifier(table);
  Utf8Counted counted = utf8::NothingCounted();
  std::size_t at = 0;
  while (at + 64 <= end) {
    const std::uint64_t keep = KeepOfAnyStep(classifier, Load32(in + at), Load32(in + at + 32));
    if (static_cast<std::uint32_t>(keep) == 0xffffffffu)
      at += 32 + Count(static_cast<std::uint32_t>(keep >> 32));
    else
      at = utf8::CountUnits(in, end, at, at + 32, table, true, counted);
  }
  utf8::CountUnits(in, end, at, end, table, true, counted);
  counted.consumed = end;
  return counted;
}

}  // namespace quelbix

#endif  // QUELBIX_HAVE_X86_KERNELS
