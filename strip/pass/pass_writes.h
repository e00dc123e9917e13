// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The writes the pass and its repair share beyond a plain WriteAt.
#pragma once

#include <cstdint>
#include <span>

#include "strip/common/strip_target.h"

namespace quelbix {

// A write that runs out of space is tried once more, from where it stopped,
// after the file system's transaction is committed: on a copy-on-write file
// system that releases the space of the extents the pass overwrote. Nothing
// it may have reached is written again.
platform::IoResult WriteFreeingSpace(StripTarget& target, const std::uint8_t* buffer, std::size_t size,
                                     std::uint64_t offset);

// Writes value over [offset, offset + length), a buffer at a time. Returns
// the bytes done and the errno that stopped it.
platform::IoResult WriteRepeated(StripTarget& target, std::span<std::uint8_t> buffer, std::uint8_t value,
                                 std::uint64_t offset, std::uint64_t length);

// Makes [offset, offset + length) read as zeros: a punched hole where the
// file system can punch one, else written zeros.
platform::IoResult ZeroRange(StripTarget& target, std::span<std::uint8_t> buffer, std::uint64_t offset,
                             std::uint64_t length);

// After a write of [offset, end) found the file shorter than the strip
// knows it (another program cut it while the write was in flight, which
// then made it grow back): cuts off what the write put back past the other
// program's cut, which the hole map shows as the hole from that cut up to
// the write, to the block, and the zeros before the write within it (so
// trailing zeros of what the other program left count as its cut's own).
// Returns the length the other program left, as far as can be
// told. Linux has no "write only if still this long": a cut that comes
// after this look is noticed by the next one.
std::uint64_t UndoGrowthAfterCut(StripTarget& target, std::uint64_t offset, std::uint64_t end);

struct CutResult {
  bool cut = false;                   // the file has the new length
  const char* failed_call = nullptr;  // what failed, before or after the cut
  int error = 0;
  std::uint64_t length_found = 0;  // the file's length just before the cut
};

// Cuts the file to length with its data on the disk first, so a power cut
// can never leave the new length over old data, and its length on the disk
// after. A file found shorter than shortest (another program cut it) is not
// cut: that could make it longer.
CutResult CutDurably(StripTarget& target, std::uint64_t length, std::uint64_t shortest);

}  // namespace quelbix
