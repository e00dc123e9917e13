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
