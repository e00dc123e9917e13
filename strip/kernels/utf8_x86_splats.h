// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The byte values the x86 UTF-8 kernels compare with, 32 of each in memory
// (the SSSE3 kernel reads the first 16). Plain data, so files whose
// functions carry different targets can include it.
#pragma once

#include <cstdint>

namespace quelbix {

enum Utf8Splat {
  kByteC0,
  kByteA0,
  kByte90,
  kByteC1,
  kByteF5,
  kByteE0,
  kByteC2,
  kByteED,
  kByteF0,
  kByteF4,
  kByteDF,
  kByteEF,
  kUtf8Splats
};

struct Utf8SplatRows {
  alignas(32) std::uint8_t row[kUtf8Splats][32];
};

constexpr Utf8SplatRows MakeUtf8SplatRows() {
  constexpr std::uint8_t kValues[kUtf8Splats] = {0xC0, 0xA0, 0x90, 0xC1, 0xF5, 0xE0,
                                                 0xC2, 0xED, 0xF0, 0xF4, 0xDF, 0xEF};
  Utf8SplatRows rows{};
  for (int v = 0; v < kUtf8Splats; ++v)
    for (int lane = 0; lane < 32; ++lane) rows.row[v][lane] = kValues[v];
  return rows;
}

alignas(32) inline constexpr Utf8SplatRows kUtf8SplatRows = MakeUtf8SplatRows();

}  // namespace quelbix
