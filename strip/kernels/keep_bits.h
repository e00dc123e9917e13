// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What the portable kernels make of the table: its entries as 0 or 1 (a
// stored entry may be any non-zero value), so that they add up instead of
// being compared each, and the longest run of allowed values below 128, so
// that a word of 8 bytes in it is found without a lookup. The entries are
// words, not bytes: a lookup then folds into the add that uses it (one
// instruction where a byte takes a load and an add), and the portable
// kernels spend their time on loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "settings/char_table.h"

namespace quelbix {

struct KeepBits {
  std::size_t of[256];
};

inline KeepBits MakeKeepBits(const CharTable& table) {
  KeepBits keep;
  for (std::size_t value = 0; value < table.size(); ++value) keep.of[value] = table[value] != 0;
  return keep;
}

inline std::uint64_t Load8(const std::uint8_t* in) {
  std::uint64_t word;
  std::memcpy(&word, in, 8);
  return word;
}

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kTopBits = 0x8080808080808080ull;

// Tells whether every byte of a word lies in [low, high], 0 <= low <= high
// <= 127. For bytes below 128, byte + (127 - high) and byte + (128 - low) stay
// below 256, so no lane carries into the next; their top bits say byte >
// high and byte >= low.
class AllowedRun {
 public:
  explicit AllowedRun(const KeepBits& keep) {
    unsigned best_low = 1, best_high = 0;  // none: no byte is in [1, 0]
    for (unsigned low = 0; low < 128;) {
      if (keep.of[low] == 0) {
        ++low;
        continue;
      }
      unsigned high = low;
      while (high + 1 < 128 && keep.of[high + 1] != 0) ++high;
      if (high - low > best_high - best_low || best_high < best_low) best_low = low, best_high = high;
      low = high + 1;
    }
    above_ = kOnes * (127 - best_high);
    from_low_ = kOnes * (128 - best_low);
  }

  bool Holds(std::uint64_t word) const {
    const std::uint64_t outside = word | (word + above_) | ~(word + from_low_);
    return (outside & kTopBits) == 0;
  }

 private:
  std::uint64_t above_;
  std::uint64_t from_low_;
};

}  // namespace quelbix
