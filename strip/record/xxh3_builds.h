// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// XXH3 (64 bits) compiled for each vector unit that the CPU may have. All of
// them give the same hashes, so a record made with one is checked with any
// other; a wider one gives them sooner.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quelbix {

// The storage of an XXH3_state_t, which only the builds' own files see
// inside (they check that it fits).
struct alignas(64) Xxh3State {
  std::byte storage[576];
};

struct Xxh3Build {
  const char* name;
  void (*reset)(Xxh3State& state);
  void (*update)(Xxh3State& state, const std::uint8_t* bytes, std::size_t length);
  std::uint64_t (*digest)(const Xxh3State& state);
  std::uint64_t (*hash)(const std::uint8_t* bytes, std::size_t length);
};

// What every CPU of the target runs: SSE2 on x86-64, NEON on arm64.
const Xxh3Build& BaselineXxh3();

#if defined(__x86_64__)
// Only for a CPU with AVX2.
const Xxh3Build& Avx2Xxh3();
bool CpuHasAvx2();
#endif

// The fastest build that this CPU runs, chosen on the first call.
const Xxh3Build& FastestXxh3();

}  // namespace quelbix
