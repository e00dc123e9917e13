// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The data the benchmarks strip: text-like and random bytes, deterministic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quelbix::bench {

// Words of lower-case letters with spaces, punctuation, line breaks (some
// CRLF) and tabs; now and then a UTF-8 letter (two bytes >= 0x80) or a
// control byte, which the default set drops: about 2% of the bytes go.
void FillText(std::uint8_t* out, std::size_t size, std::uint64_t seed);

// Uniform random bytes: the default set keeps 98 of 256 values (38%).
void FillRandom(std::uint8_t* out, std::size_t size, std::uint64_t seed);

inline std::vector<std::uint8_t> Text(std::size_t size, std::uint64_t seed = 1) {
  std::vector<std::uint8_t> bytes(size);
  FillText(bytes.data(), size, seed);
  return bytes;
}

inline std::vector<std::uint8_t> Random(std::size_t size, std::uint64_t seed = 2) {
  std::vector<std::uint8_t> bytes(size);
  FillRandom(bytes.data(), size, seed);
  return bytes;
}

}  // namespace quelbix::bench
