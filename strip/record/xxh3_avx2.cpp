// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// XXH3 with its AVX2 loop; empty but on x86-64. Run only on a CPU that has
// AVX2 (CpuHasAvx2).
#include "strip/record/xxh3_builds.h"

#if defined(__x86_64__)
// Every header that xxhash.h takes in comes first, so that only xxHash's own
// functions and the ones below are compiled for AVX2: nothing that the rest
// of the program shares may need it.
#include <assert.h>
#include <immintrin.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#pragma GCC push_options
#pragma GCC target("avx2")
#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_AVX2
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

constexpr Xxh3Build kAvx2{"avx2", &Reset, &Update, &Digest, &Hash};

}  // namespace

}  // namespace quelbix

#pragma GCC pop_options

namespace quelbix {

const Xxh3Build& Avx2Xxh3() { return kAvx2; }

}  // namespace quelbix
#endif
