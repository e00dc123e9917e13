// Block kernels: copy the allowed bytes of a block, in order, and count them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filter/char_table.h"

namespace quelbix {

// Writes the bytes of in[0, n) whose table entry is non-zero to out, in order,
// and returns how many there were. out may equal in (compaction in place);
// otherwise the two must not overlap.
using StripKernel = std::size_t (*)(const std::uint8_t* in, std::size_t n,
                                    std::uint8_t* out, const CharTable& table);

// The portable reference every other kernel must agree with.
std::size_t StripBlockScalar(const std::uint8_t* in, std::size_t n,
                             std::uint8_t* out, const CharTable& table);

struct KernelInfo {
  std::string_view name;
  StripKernel kernel;
};

}  // namespace quelbix
