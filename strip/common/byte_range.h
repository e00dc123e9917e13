// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A range of offsets in a file, [begin, end).
#pragma once

#include <cstdint>

namespace quelbix {

struct ByteRange {
  std::uint64_t begin;
  std::uint64_t end;
  std::uint64_t size() const { return end - begin; }
};

}  // namespace quelbix
