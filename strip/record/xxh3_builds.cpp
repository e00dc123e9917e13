// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/record/xxh3_builds.h"

// Compiled into the builds' files alone: no library to link or ship.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "strip/record/xxh3_build_of_header.h"

namespace quelbix {

namespace {

constexpr Xxh3Build kBaseline = BuildNamed("baseline");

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
