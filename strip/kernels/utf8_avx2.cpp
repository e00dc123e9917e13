// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// AVX2 UTF-8 kernel: 32 bytes a step. Each byte's class (allowed ASCII,
// continuation, the ranges a second byte must fall in, each kind of lead) is
// a compare and a movemask; in the bit domain, with bit i for byte i and
// next(M) = M >> 1, a lead is a valid start when its following bytes have
// the classes its kind needs, and a byte is kept when a valid start 0..3
// bytes before covers it. The masks of a step are 64 bits wide, the step's
// 32 bytes and the next 32, so a sequence that crosses into the next step is
// decided here; the bytes it covers there are carried. Kept bytes are
// compacted as in the byte kernel, runs of 256 kept whole stored as they are.
// The last bytes of a block go through a zero-padded copy (a zero is ASCII,
// so a sequence the block cuts short is not kept).
// Only the functions carry the target.
#include "strip/kernels/block_kernels.h"

#if defined(QUELBIX_HAVE_X86_KERNELS)
#include <immintrin.h>

#include <cstring>

#include "strip/kernels/avx2_compact.h"
#include "strip/kernels/utf8_decode.h"
#include "strip/kernels/utf8_kernels.h"
#include "strip/kernels/x86_shuffle_helpers.h"

namespace quelbix {

namespace {

#define QUELBIX_TARGET_AVX2 __attribute__((target(QUELBIX_AVX2_TARGET), always_inline)) inline

using strip_x86::Compact32;
using strip_x86::Count;

// The table's entries 0..127 as a nibble lookup: only the low bitmap, since
// pshufb gives 0 for an index with its top bit set, and such a byte then
// fails the test.
struct AsciiClassifier {
  __m256i low;
  __m256i bit_of_high_nibble;
  __m256i low_nibbles;
};

QUELBIX_TARGET_AVX2 AsciiClassifier MakeAsciiClassifier(const CharTable& table) {
  const strip_x86::NibbleBitmap bitmap = strip_x86::MakeNibbleBitmap(table);
  return {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bitmap.low))),
          _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1,
                           2, 4, 8, 16, 32, 64, -128),
          _mm256_set1_epi8(0x0f)};
}

QUELBIX_TARGET_AVX2 std::uint32_t MaskOf(__m256i lanes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes));
}

// Bytes 0x80 .. bound - 1: the signed compare puts every byte below 0x80
// above bound.
QUELBIX_TARGET_AVX2 std::uint32_t HighBelow(__m256i x, int bound) {
  return MaskOf(_mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(bound)), x));
}

QUELBIX_TARGET_AVX2 std::uint32_t Equal(__m256i x, int value) {
  return MaskOf(_mm256_cmpeq_epi8(x, _mm256_set1_epi8(static_cast<char>(value))));
}

// Bit i of each member for byte i of 32.
struct Classes {
  std::uint32_t ascii_allowed;
  std::uint32_t any_high;  // 80..FF
  std::uint32_t cont;      // 80..BF
  std::uint32_t below_90;  // 80..8F
  std::uint32_t below_a0;  // 80..9F
  std::uint32_t lead2;     // C2..DF
  std::uint32_t c2;
  std::uint32_t e0;
  std::uint32_t ed;
  std::uint32_t lead3_other;  // E1..EC, EE..EF
  std::uint32_t f0;
  std::uint32_t f1_f3;
  std::uint32_t f4;
};

QUELBIX_TARGET_AVX2 std::uint32_t AsciiAllowed(const AsciiClassifier& c, __m256i x) {
  const __m256i row = _mm256_shuffle_epi8(c.low, x);
  const __m256i bit =
      _mm256_shuffle_epi8(c.bit_of_high_nibble, _mm256_and_si256(_mm256_srli_epi16(x, 4), c.low_nibbles));
  return MaskOf(_mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit));
}

QUELBIX_TARGET_AVX2 Classes ClassesOf(const AsciiClassifier& c, __m256i x) {
  Classes k{};
  k.ascii_allowed = AsciiAllowed(c, x);
  k.any_high = MaskOf(x);
  if (k.any_high == 0) return k;  // text is mostly such steps
  k.cont = HighBelow(x, 0xC0);
  k.below_90 = HighBelow(x, 0x90);
  k.below_a0 = HighBelow(x, 0xA0);
  const std::uint32_t below_c2 = HighBelow(x, 0xC2);
  const std::uint32_t below_e0 = HighBelow(x, 0xE0);
  const std::uint32_t below_f0 = HighBelow(x, 0xF0);
  const std::uint32_t below_f4 = HighBelow(x, 0xF4);
  k.lead2 = below_e0 & ~below_c2;
  k.c2 = Equal(x, 0xC2);
  k.e0 = Equal(x, 0xE0);
  k.ed = Equal(x, 0xED);
  k.lead3_other = below_f0 & ~below_e0 & ~k.e0 & ~k.ed;
  k.f0 = Equal(x, 0xF0);
  k.f4 = Equal(x, 0xF4);
  k.f1_f3 = below_f4 & ~below_f0 & ~k.f0;
  return k;
}

inline std::uint64_t Wide(std::uint32_t here, std::uint32_t next) {
  return here | static_cast<std::uint64_t>(next) << 32;
}

// The kept bytes of a step that starts on a character boundary, by the
// starts in it: bits 0..31 for its bytes, 32..34 for those of the next step.
inline std::uint64_t KeepOfStep(const Classes& here, const Classes& next) {
  if (here.any_high == 0) return here.ascii_allowed;  // no starts here
  const std::uint64_t cont = Wide(here.cont, next.cont);
  const std::uint64_t below_90 = Wide(here.below_90, next.below_90);
  const std::uint64_t below_a0 = Wide(here.below_a0, next.below_a0);
  const std::uint64_t cont1 = cont >> 1;
  const std::uint64_t cont2 = cont >> 2;
  const std::uint64_t cont3 = cont >> 3;
  const std::uint64_t valid2 = here.lead2 & cont1 & ~(here.c2 & below_a0 >> 1);
  const std::uint64_t ok3 =
      (here.e0 & (cont & ~below_a0) >> 1) | (here.ed & below_a0 >> 1) | (here.lead3_other & cont1);
  const std::uint64_t valid3 = ok3 & cont2;
  const std::uint64_t ok4 = (here.f0 & (cont & ~below_90) >> 1) | (here.f4 & below_90 >> 1) | (here.f1_f3 & cont1);
  const std::uint64_t valid4 = ok4 & cont2 & cont3;
  return here.ascii_allowed | valid2 | valid2 << 1 | valid3 | valid3 << 1 | valid3 << 2 | valid4 | valid4 << 1 |
         valid4 << 2 | valid4 << 3;
}

QUELBIX_TARGET_AVX2 __m256i Load32(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// A step's bytes and their classes.
struct Step {
  __m256i bytes;
  Classes classes;
};

QUELBIX_TARGET_AVX2 Step StepAt(const AsciiClassifier& c, const std::uint8_t* p) {
  const __m256i bytes = Load32(p);
  return {bytes, ClassesOf(c, bytes)};
}

// Where the strip of in[0, n) ends: before the last 1..3 bytes when they are
// a valid start the block cuts short, else at n. Such a start begins with
// the last byte that is not a continuation byte.
inline std::size_t HeldBackFrom(const std::uint8_t* in, std::size_t n) {
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const std::size_t at = n - back;
    if (in[at] < 0x80 || in[at] > 0xBF) {
      const utf8::Unit unit = utf8::DecodeUnit(in + at, back);
      return unit.kind == utf8::UnitKind::kCutShort ? at : n;
    }
  }
  return n;
}

constexpr std::size_t kStepsPerRun = 8;
constexpr std::size_t kRunBytes = kStepsPerRun * 32;

// Where a strip stands: in[at] is the next byte to decide, carry holds the
// bits of in[at..at + 2] that starts before at keep, out[kept] is the next
// byte to write, and here is the step at at.
struct Position {
  std::size_t at;
  std::size_t kept;
  std::uint32_t carry;
  Step here;
};

// A run of kStepsPerRun steps, with every step after the first loaded before
// anything is stored; the stores stay below out + at + kRunBytes.
QUELBIX_TARGET_AVX2 void StripRun(const AsciiClassifier& c, const std::uint8_t* in, std::uint8_t* out, Position& p) {
  Step steps[kStepsPerRun + 1];
  std::uint32_t keep[kStepsPerRun];
  steps[0] = p.here;
  for (std::size_t s = 1; s <= kStepsPerRun; ++s) steps[s] = StepAt(c, in + p.at + 32 * s);
  std::uint32_t all = 0xffffffffu;
  for (std::size_t s = 0; s < kStepsPerRun; ++s) {
    const std::uint64_t wide = KeepOfStep(steps[s].classes, steps[s + 1].classes);
    keep[s] = static_cast<std::uint32_t>(wide) | p.carry;
    p.carry = static_cast<std::uint32_t>(wide >> 32);
    all &= keep[s];
  }
  if (all == 0xffffffffu) {
    for (std::size_t s = 0; s < kStepsPerRun; ++s)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + p.kept + 32 * s), steps[s].bytes);
    p.kept += kRunBytes;
  } else {
    for (std::size_t s = 0; s < kStepsPerRun; ++s) p.kept += Compact32(steps[s].bytes, keep[s], out + p.kept);
  }
  p.at += kRunBytes;
  p.here = steps[kStepsPerRun];
}

QUELBIX_TARGET_AVX2 void StripOneStep(const AsciiClassifier& c, const std::uint8_t* in, std::uint8_t* out,
                                      Position& p) {
  const Step next = StepAt(c, in + p.at + 32);
  const std::uint64_t wide = KeepOfStep(p.here.classes, next.classes);
  p.kept += Compact32(p.here.bytes, static_cast<std::uint32_t>(wide) | p.carry, out + p.kept);
  p.carry = static_cast<std::uint32_t>(wide >> 32);
  p.at += 32;
  p.here = next;
}

// The last end - at < 64 bytes, from a zero-padded copy, compacted into a
// local buffer first so that nothing is stored at or past out + end.
QUELBIX_TARGET_AVX2 void StripTail(const AsciiClassifier& c, const std::uint8_t* in, std::size_t end, std::uint8_t* out,
                                   Position& p) {
  const std::size_t left = end - p.at;
  if (left == 0) return;  // in and out may be null
  alignas(32) std::uint8_t padded[96] = {};
  std::memcpy(padded, in + p.at, left);
  alignas(32) std::uint8_t packed[64];
  std::size_t packed_size = 0;
  Step here = StepAt(c, padded);
  for (std::size_t s = 0; s * 32 < left; ++s) {
    const Step next = StepAt(c, padded + 32 * (s + 1));
    const std::uint64_t wide = KeepOfStep(here.classes, next.classes);
    const std::size_t in_step = left - 32 * s;
    const std::uint32_t present = in_step >= 32 ? 0xffffffffu : (1u << in_step) - 1;
    packed_size += Compact32(here.bytes, (static_cast<std::uint32_t>(wide) | p.carry) & present, packed + packed_size);
    p.carry = static_cast<std::uint32_t>(wide >> 32);
    here = next;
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
  const std::size_t end = at_end ? n : HeldBackFrom(in, n);
  const AsciiClassifier classifier = MakeAsciiClassifier(table);
  Position p{0, 0, 0, {}};
  if (end >= 64) p.here = StepAt(classifier, in);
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
  const std::size_t end = at_end ? n : HeldBackFrom(in, n);
  const AsciiClassifier classifier = MakeAsciiClassifier(table);
  Utf8Counted counted = utf8::NothingCounted();
  std::size_t at = 0;
  while (at + 64 <= end) {
    const Classes here = ClassesOf(classifier, Load32(in + at));
    const Classes next = ClassesOf(classifier, Load32(in + at + 32));
    const std::uint64_t keep = KeepOfStep(here, next);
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
