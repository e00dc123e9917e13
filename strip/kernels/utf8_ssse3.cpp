// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// SSSE3 UTF-8 kernel: the AVX2 one's scheme on 16-byte steps. A lead C2..F4
// is a valid start when the bytes 1, 2 and 3 on (palignr with the next 16)
// are the continuations its value and length need; three movemasks give the
// starts of any length, of 3 or more and of 4, and in the bit domain each
// covers itself and the next 1, 2 or 3 bytes. The keep mask is 32 bits
// wide, so a character that crosses into the next step is decided here and
// the bytes it covers there are carried. SSSE3 has no blendv and SSSE3 CPUs
// may lack POPCNT: selects are and/andnot/or, counts come from the table.
// Only the functions carry the target.
#include "strip/kernels/block_kernels.h"

#if defined(QUELBIX_HAVE_X86_KERNELS)
#include <immintrin.h>

#include <cstring>

#include "strip/kernels/ssse3_compact.h"
#include "strip/kernels/utf8_decode.h"
#include "strip/kernels/utf8_kernels.h"
#include "strip/kernels/utf8_x86_splats.h"
#include "strip/kernels/x86_shuffle_helpers.h"

namespace quelbix {

namespace {

#define QUELBIX_TARGET_SSSE3 __attribute__((target(QUELBIX_SSSE3_TARGET), always_inline)) inline

using strip_x86::Compact16;

// The table's entries 0..127 as a nibble lookup (only the low bitmap: pshufb
// gives 0 for an index with its top bit set, and such a byte then fails the
// test), and the byte values in every lane, hidden from the optimizer as in
// the AVX2 kernel.
struct Classifier {
  __m128i low;
  __m128i bit_of_high_nibble;
  __m128i low_nibbles;
  __m128i splat[kUtf8Splats];
};

QUELBIX_TARGET_SSSE3 Classifier MakeClassifier(const CharTable& table) {
  const strip_x86::NibbleBitmap bitmap = strip_x86::MakeNibbleBitmap(table);
  Classifier c{_mm_load_si128(reinterpret_cast<const __m128i*>(bitmap.low)),
               _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128),
               _mm_set1_epi8(0x0f),
               {}};
  for (int v = 0; v < kUtf8Splats; ++v) {
    c.splat[v] = _mm_load_si128(reinterpret_cast<const __m128i*>(kUtf8SplatRows.row[v]));
    asm("" : "+x"(c.splat[v]));
  }
  return c;
}

QUELBIX_TARGET_SSSE3 std::uint32_t MaskOf(__m128i lanes) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(lanes));
}

QUELBIX_TARGET_SSSE3 std::uint32_t AsciiAllowed(const Classifier& c, __m128i x) {
  const __m128i row = _mm_shuffle_epi8(c.low, x);
  const __m128i bit = _mm_shuffle_epi8(c.bit_of_high_nibble, _mm_and_si128(_mm_srli_epi16(x, 4), c.low_nibbles));
  return MaskOf(_mm_cmpeq_epi8(_mm_and_si128(row, bit), bit));
}

QUELBIX_TARGET_SSSE3 __m128i Equal(const Classifier& c, __m128i x, Utf8Splat value) {
  return _mm_cmpeq_epi8(x, c.splat[value]);
}
// Signed compares: bytes from 0x80 on are the negative ones.
QUELBIX_TARGET_SSSE3 __m128i Above(const Classifier& c, __m128i x, Utf8Splat value) {
  return _mm_cmpgt_epi8(x, c.splat[value]);
}
QUELBIX_TARGET_SSSE3 __m128i Below(const Classifier& c, __m128i x, Utf8Splat value) {
  return _mm_cmpgt_epi8(c.splat[value], x);
}
// Lanes of a where mask is set, else of b.
QUELBIX_TARGET_SSSE3 __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

QUELBIX_TARGET_SSSE3 __m128i Continuation(const Classifier& c, __m128i x) { return Below(c, x, kByteC0); }

// Leads C2..F4 unless their second byte is one their value excludes (as in
// the AVX2 kernel).
QUELBIX_TARGET_SSSE3 __m128i LeadsNotExcluded(const Classifier& c, __m128i x, __m128i second) {
  const __m128i excluded_by_a0 =
      Select(Below(c, second, kByteA0), _mm_or_si128(Equal(c, x, kByteE0), Equal(c, x, kByteC2)), Equal(c, x, kByteED));
  const __m128i excluded_by_90 = Select(Below(c, second, kByte90), Equal(c, x, kByteF0), Equal(c, x, kByteF4));
  const __m128i lead = _mm_and_si128(Above(c, x, kByteC1), Below(c, x, kByteF5));
  return _mm_andnot_si128(_mm_or_si128(excluded_by_a0, excluded_by_90), lead);
}

// The bits kept by the starts in the 16 bytes x, whose next 16 are y, the
// step starting on a character boundary: bits 0..15 for the bytes of x,
// 16..18 for those of y a character from x runs into.
QUELBIX_TARGET_SSSE3 std::uint32_t KeepOfStep(const Classifier& c, __m128i x, __m128i y) {
  const std::uint32_t ascii = AsciiAllowed(c, x);
  if (MaskOf(x) == 0) return ascii;  // no starts here
  const __m128i second = _mm_alignr_epi8(y, x, 1);
  // E0..FF and F0..FF, and bytes below 0x80 too: only right for leads.
  const __m128i three_up = Above(c, x, kByteDF);
  const __m128i four = Above(c, x, kByteEF);
  const __m128i lacking = _mm_or_si128(_mm_andnot_si128(Continuation(c, _mm_alignr_epi8(y, x, 2)), three_up),
                                       _mm_andnot_si128(Continuation(c, _mm_alignr_epi8(y, x, 3)), four));
  const __m128i valid =
      _mm_and_si128(_mm_andnot_si128(lacking, LeadsNotExcluded(c, x, second)), Continuation(c, second));
  const std::uint32_t starts = MaskOf(valid);
  const std::uint32_t starts3 = MaskOf(_mm_and_si128(valid, three_up));
  const std::uint32_t starts4 = MaskOf(_mm_and_si128(valid, four));
  return ascii | starts | starts << 1 | starts3 << 2 | starts4 << 3;
}

QUELBIX_TARGET_SSSE3 __m128i Load16(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

using utf8::Position;

QUELBIX_TARGET_SSSE3 std::uint32_t NextKeep(std::uint32_t wide, std::uint32_t& carry) {
  const std::uint32_t keep = (wide & 0xffffu) | carry;
  carry = wide >> 16;
  return keep;
}

// The last end - at < 32 bytes, from a zero-padded copy, compacted into a
// local buffer first so that nothing is stored at or past out + end.
QUELBIX_TARGET_SSSE3 void StripTail(const Classifier& c, const std::uint8_t* in, std::size_t end, std::uint8_t* out,
                                    Position& p) {
  const std::size_t left = end - p.at;
  if (left == 0) return;  // in and out may be null
  alignas(16) std::uint8_t padded[48] = {};
  std::memcpy(padded, in + p.at, left);
  alignas(16) std::uint8_t packed[32];
  std::size_t packed_size = 0;
  for (std::size_t s = 0; s * 16 < left; ++s) {
    const __m128i x = Load16(padded + 16 * s);
    const std::size_t in_step = left - 16 * s;
    const std::uint32_t present = in_step >= 16 ? 0xffffu : (1u << in_step) - 1;
    const std::uint32_t keep = NextKeep(KeepOfStep(c, x, Load16(padded + 16 * s + 16)), p.carry) & present;
    packed_size += Compact16(x, keep, packed + packed_size);
  }
  std::memcpy(out + p.kept, packed, packed_size);
  p.kept += packed_size;
  p.at = end;
}

}  // namespace

__attribute__((target(QUELBIX_SSSE3_TARGET))) Utf8Stripped StripUtf8Ssse3(const std::uint8_t* in, std::size_t n,
                                                                          std::uint8_t* out, const CharTable& table,
                                                                          bool at_end) {
  // Decided before any store, which in place may overwrite those bytes.
  const std::size_t end = at_end ? n : utf8::HeldBackFrom(in, n);
  const Classifier classifier = MakeClassifier(table);
  Position p{0, 0, 0};
  // Each step looks 16 bytes past its own; the stores end below
  // out + p.at + 16.
  for (; p.at + 32 <= end; p.at += 16) {
    const __m128i x = Load16(in + p.at);
    const std::uint32_t keep = NextKeep(KeepOfStep(classifier, x, Load16(in + p.at + 16)), p.carry);
    if (keep == 0xffffu) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + p.kept), x);
      p.kept += 16;
    } else {
      p.kept += Compact16(x, keep, out + p.kept);
    }
  }
  StripTail(classifier, in, end, out, p);
  return {end, p.kept};
}

// Steps whose every byte is kept count nothing and go by vector; any other
// is counted a unit at a time, from the character boundary where it starts
// to the first boundary past it.
__attribute__((target(QUELBIX_SSSE3_TARGET))) Utf8Counted CountUtf8Ssse3(const std::uint8_t* in, std::size_t n,
                                                                         const CharTable& table, bool at_end) {
  const std::size_t end = at_end ? n : utf8::HeldBackFrom(in, n);
  const Classifier classifier = MakeClassifier(table);
  Utf8Counted counted = utf8::NothingCounted();
  std::size_t at = 0;
  while (at + 32 <= end) {
    const std::uint32_t keep = KeepOfStep(classifier, Load16(in + at), Load16(in + at + 16));
    if ((keep & 0xffffu) == 0xffffu)
      at += 16 + utf8::CarriedBytes(keep >> 16);
    else
      at = utf8::CountUnits(in, end, at, at + 16, table, true, counted);
  }
  utf8::CountUnits(in, end, at, end, table, true, counted);
  counted.consumed = end;
  return counted;
}

}  // namespace quelbix

#endif  // QUELBIX_HAVE_X86_KERNELS
