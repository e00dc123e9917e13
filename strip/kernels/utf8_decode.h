// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// One unit of UTF-8 at a time, for the scalar kernels and for the tails and
// slow steps of the vector ones. Plain code only, so files whose functions
// carry different targets can include it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "settings/char_table.h"
#include "strip/kernels/utf8_kernels.h"

namespace quelbix::utf8 {

// How long the sequence a lead byte starts is, and the range of its second
// byte; the third and fourth are always 80..BF. length 0: not a lead.
struct LeadRule {
  std::uint8_t length;
  std::uint8_t second_low;
  std::uint8_t second_high;
};

constexpr LeadRule RuleOf(unsigned lead) {
  if (lead < 0x80) return {1, 0, 0};
  if (lead < 0xC2) return {0, 0, 0};  // continuation bytes, overlong C0 and C1
  if (lead < 0xE0) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};  // below A0 is overlong
  if (lead == 0xED) return {3, 0x80, 0x9F};  // above 9F are surrogates
  if (lead < 0xF0) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};  // below 90 is overlong
  if (lead < 0xF4) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};  // above 8F is past U+10FFFF
  return {0, 0, 0};
}

constexpr std::array<LeadRule, 256> MakeLeadRules() {
  std::array<LeadRule, 256> rules{};
  for (unsigned lead = 0; lead < 256; ++lead) rules[lead] = RuleOf(lead);
  return rules;
}

inline constexpr std::array<LeadRule, 256> kLeadRules = MakeLeadRules();

enum class UnitKind : std::uint8_t {
  kAscii,      // one byte below 0x80: the table decides
  kCharacter,  // a well-formed character of 2..4 bytes, kept
  kC1Control,  // C2 80..C2 9F: well-formed, dropped
  kIllFormed,  // a maximal subpart, or a byte that starts nothing
  kCutShort,   // a valid start that the available bytes end
};

struct Unit {
  UnitKind kind;
  std::uint8_t length;
};

// The unit at p, with available >= 1 bytes from p on.
inline Unit DecodeUnit(const std::uint8_t* p, std::size_t available) {
  const std::uint8_t lead = p[0];
  if (lead < 0x80) return {UnitKind::kAscii, 1};
  const LeadRule rule = kLeadRules[lead];
  if (rule.length == 0) return {UnitKind::kIllFormed, 1};
  for (std::uint8_t k = 1; k < rule.length; ++k) {
    if (k == available) return {UnitKind::kCutShort, k};
    const std::uint8_t low = k == 1 ? rule.second_low : 0x80;
    const std::uint8_t high = k == 1 ? rule.second_high : 0xBF;
    if (p[k] < low || p[k] > high) return {UnitKind::kIllFormed, k};
  }
  if (lead == 0xC2 && p[1] <= 0x9F) return {UnitKind::kC1Control, 2};
  return {UnitKind::kCharacter, rule.length};
}

// The strip of in[at, n) from a unit boundary at, writing at out + kept,
// until the first boundary at or past stop; returns that boundary (or the
// start of a held-back unit) and the new kept. Bytes go one at a time, never
// ahead of the byte being read.
inline Utf8Stripped StripUnits(const std::uint8_t* in, std::size_t n, std::size_t at, std::size_t stop,
                               std::uint8_t* out, std::size_t kept, const CharTable& table, bool at_end) {
  while (at < stop) {
    const Unit unit = DecodeUnit(in + at, n - at);
    switch (unit.kind) {
      case UnitKind::kAscii:
        out[kept] = in[at];
        kept += table[in[at]] != 0;
        break;
      case UnitKind::kCharacter:
        for (std::size_t k = 0; k < unit.length; ++k) out[kept + k] = in[at + k];
        kept += unit.length;
        break;
      case UnitKind::kCutShort:
        if (!at_end) return {at, kept};
        break;
      case UnitKind::kC1Control:
      case UnitKind::kIllFormed: break;
    }
    at += unit.length;
  }
  return {at, kept};
}

inline void Note(std::uint64_t& count, std::uint64_t& first, std::size_t at) {
  if (count++ == 0) first = at;
}

// Counts the units of in[at, n) from a unit boundary at into counted, until
// the first boundary at or past stop; returns that boundary, or the start of
// a held-back unit.
inline std::size_t CountUnits(const std::uint8_t* in, std::size_t n, std::size_t at, std::size_t stop,
                              const CharTable& table, bool at_end, Utf8Counted& counted) {
  while (at < stop) {
    const Unit unit = DecodeUnit(in + at, n - at);
    switch (unit.kind) {
      case UnitKind::kAscii:
        if (table[in[at]] == 0) Note(counted.not_allowed, counted.first_not_allowed, at);
        break;
      case UnitKind::kC1Control: Note(counted.not_allowed, counted.first_not_allowed, at); break;
      case UnitKind::kCutShort:
        if (!at_end) return at;
        Note(counted.ill_formed, counted.first_ill_formed, at);
        break;
      case UnitKind::kIllFormed: Note(counted.ill_formed, counted.first_ill_formed, at); break;
      case UnitKind::kCharacter: break;
    }
    at += unit.length;
  }
  return at;
}

// Where the strip of in[0, n) ends unless at the end of the input (for
// kernels that decide it before they store): before the last 1..3 bytes when they are
// a valid start the block cuts short, else at n. Such a start begins with
// the last byte that is not a continuation byte.
inline std::size_t HeldBackFrom(const std::uint8_t* in, std::size_t n) {
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const std::size_t at = n - back;
    if (in[at] < 0x80 || in[at] > 0xBF) {
      return DecodeUnit(in + at, back).kind == UnitKind::kCutShort ? at : n;
    }
  }
  return n;
}

// How many bytes of the next step a character from a vector step covers,
// from its carry bits (which run from bit 0).
inline std::size_t CarriedBytes(std::uint32_t carry) { return (carry & 1) + (carry >> 1 & 1) + (carry >> 2 & 1); }

inline Utf8Counted NothingCounted() { return {0, 0, kNoOffset, 0, kNoOffset}; }

// Where a vector kernel's strip stands: in[at] is the next byte to decide,
// carry holds the bits of in[at..at + 2] that characters started before at
// keep, and out[kept] is the next byte to write.
struct Position {
  std::size_t at;
  std::size_t kept;
  std::uint32_t carry;
};

// The keep mask of a 32-byte step from its 64-bit one, whose high half is
// what the step's characters keep of the next; moves the carry on.
inline std::uint32_t NextKeep(std::uint64_t wide, std::uint32_t& carry) {
  const std::uint32_t keep = static_cast<std::uint32_t>(wide) | carry;
  carry = static_cast<std::uint32_t>(wide >> 32);
  return keep;
}

}  // namespace quelbix::utf8
