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

#include "strip/record/xxh3_build_of_header.h"

namespace quelbix {

namespace {

constexpr Xxh3Build kAvx2 = BuildNamed("avx2");

}  // namespace

}  // namespace quelbix

#pragma GCC pop_options

namespace quelbix {

const Xxh3Build& Avx2Xxh3() { return kAvx2; }

}  // namespace quelbix
#endif
