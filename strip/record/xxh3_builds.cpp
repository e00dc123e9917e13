// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/record/xxh3_builds.h"

// Compiled into the builds' files alone: no library to link or ship.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace quelbix {

namespace {

static_assert(sizeof(XXH3_state_t) == sizeof(Xxh3State) && alignof(XXH3_state_t) <= alignof(Xxh3State));

XXH3_state_t* Inside(Xxh3State& state) { return reinterpret_cast<XXH3_state_t*>(state.storage); }
const XXH3_state_t* Inside(const Xxh3State& state) { return reinterpret_cast<const XXH3_state_t*>(state.storage); }

void Reset(Xxh3State& state) { XXH3_64bits_reset(Inside(state)); }
void Update(Xxh3State& state, const std::uint8_t* bytes, std::size_t length) {
  XXH3_64bits_update(Inside(state), bytes, length);
}
std::uint64_t Digest(const Xxh3State& state) { return XXH3_64bits_digest(Inside(state)); }
std::uint64_t Hash(const std::uint8_t* bytes, std::size_t length) { return XXH3_64bits(bytes, length); }

constexpr Xxh3Build kBaseline{"baseline", &Reset, &Update, &Digest, &Hash};

}  // namespace

const Xxh3Build& BaselineXxh3() { return kBaseline; }

#if defined(__x86_64__)
// libgcc also checks that the OS saves the AVX registers.
bool CpuHasAvx2() { return __builtin_cpu_supports("avx2") != 0; }
#endif

const Xxh3Build& FastestXxh3() {
#if defined(__x86_64__)
  static const Xxh3Build& fastest = CpuHasAvx2() ? Avx2Xxh3() : BaselineXxh3();
  return fastest;
#else
  return BaselineXxh3();
#endif
}

}  // namespace quelbix
