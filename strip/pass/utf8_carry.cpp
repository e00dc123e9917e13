// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/pass/utf8_carry.h"

#include <algorithm>

#include "strip/kernels/utf8_decode.h"

namespace quelbix {

// Keeps work on UTF-8 text aligned to whole units where a block or a partial write ends inside
// one. Hold replaces the carried bytes with a tail of at most four, and Finish decodes them joined
// to the next block's first bytes.
void Utf8Carry::Hold(std::span<const std::uint8_t> tail) {
  std::copy(tail.begin(), tail.end(), bytes_.begin());
  size_ = tail.size();
}

Utf8Carry::Finished Utf8Carry::Finish(std::span<const std::uint8_t> block, std::uint8_t* out, bool at_end) {
  std::array<std::uint8_t, 8> unit{};
  std::copy_n(bytes_.begin(), size_, unit.begin());
  const std::size_t more = std::min<std::size_t>(block.size(), 4 - size_);
  std::copy_n(block.begin(), more, unit.begin() + static_cast<std::ptrdiff_t>(size_));
  const std::size_t carried = size_;
  const utf8::Unit decoded = utf8::DecodeUnit(unit.data(), carried + more);
  if (decoded.kind == utf8::UnitKind::kCutShort && !at_end) {
    // Too short a block to end it (the hole map's pieces may be).
    Hold(std::span(unit).first(carried + more));
    return {more, 0};
  }
  size_ = 0;
  const std::size_t length = decoded.kind == utf8::UnitKind::kCutShort ? carried + more : decoded.length;
  // With 2 bytes carried and a length of 3, used is 1; a unit no longer than the carry uses none,
  // and the unsigned subtraction must not wrap.
  const std::size_t used = length > carried ? length - carried : 0;
  if (decoded.kind != utf8::UnitKind::kCharacter) return {used, 0};
  std::copy_n(unit.begin(), length, out);
  return {used, length};
}

std::size_t Utf8WholeLength(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  // Longest tail first: a character has at most 4 bytes, so a cut start has at most 3.
  for (std::size_t back = std::min<std::size_t>(n, 3); back > 0; --back)
    if (utf8::DecodeUnit(bytes.data() + n - back, back).kind == utf8::UnitKind::kCutShort) return n - back;
  return n;
}

WholeUnits WholeUnitsWritten(std::span<const std::uint8_t> input, const CharTable& table, std::size_t written) {
  WholeUnits whole{0, 0};
  while (whole.input < input.size()) {
    const utf8::Unit unit = utf8::DecodeUnit(input.data() + whole.input, input.size() - whole.input);
    const bool kept = unit.kind == utf8::UnitKind::kCharacter ||
                      (unit.kind == utf8::UnitKind::kAscii && table[input[whole.input]] != 0);
    // Dropped units after the last kept one still count as input. With two 3-byte characters and
    // written = 4, the second would reach 6, so both totals stay 3.
    if (kept && whole.kept + unit.length > written) break;
    if (kept) whole.kept += unit.length;
    whole.input += unit.length;
  }
  return whole;
}

}  // namespace quelbix
