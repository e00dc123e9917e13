// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The functions of one build of XXH3, from xxhash.h as the including file
// compiled it (with XXH_INLINE_ALL, for its instruction set): included once
// by each build's file, after xxhash.h, which defines XXH3_state_t.
#pragma once

#include <cstddef>
#include <cstdint>

#include "strip/record/xxh3_builds.h"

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

constexpr Xxh3Build BuildNamed(const char* name) { return {name, &Reset, &Update, &Digest, &Hash}; }

}  // namespace

}  // namespace quelbix
