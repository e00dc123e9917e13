// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What the pass needs in UTF-8 mode beyond the kernel: the start of a
// character that one block ends inside, carried into the next, and, where a
// write put down only part of a block's kept bytes, where the last whole
// character among them ends. The pass's positions, the record's among them,
// so always fall between characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "settings/char_table.h"

namespace quelbix {

class Utf8Carry {
 public:
  std::size_t size() const { return size_; }
  std::span<const std::uint8_t> bytes() const { return std::span(bytes_).first(size_); }
  // The 1 to 3 bytes a block's kernel held back.
  void Hold(std::span<const std::uint8_t> tail);
  // A hole, or the end, cuts the carried start short: it is dropped.
  void Drop() { size_ = 0; }

  struct Finished {
    std::size_t used;  // of the block's first bytes
    std::size_t kept;  // bytes written to out: the character, or none
  };
  // Ends the carried unit with the first bytes of block (which ends the
  // input when at_end). Where block is too short to tell, its bytes are
  // carried too.
  Finished Finish(std::span<const std::uint8_t> block, std::uint8_t* out, bool at_end);

 private:
  std::array<std::uint8_t, 4> bytes_{};
  std::size_t size_ = 0;
};

// Of input, stripped into kept bytes of which only `written` reached the
// file: how much of the input, and of its kept bytes, the whole units within
// them make up.
struct WholeUnits {
  std::size_t input;
  std::size_t kept;
};
WholeUnits WholeUnitsWritten(std::span<const std::uint8_t> input, const CharTable& table, std::size_t written);

// How long bytes is without a valid start of a character that its end cuts.
std::size_t Utf8WholeLength(std::span<const std::uint8_t> bytes);

}  // namespace quelbix
