// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Block kernels: copy the allowed bytes of a block, in order, and count them;
// or count the bytes a block does not allow, storing nothing. Each
// instruction set has one file with both (scalar.cpp, ssse3.cpp, avx2.cpp,
// avx512vbmi2.cpp, neon.cpp); kernel_table.cpp lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/char_table.h"
#include "strip/kernels/utf8_kernels.h"

namespace quelbix {

// Writes the bytes of in[0, n) whose table entry is non-zero to out, in order,
// and returns how many there were. out may equal in (compaction in place);
// otherwise the two must not overlap. out must have room for n bytes: a kernel
// may store scratch bytes past the kept ones, but never at or beyond out + n,
// and, in place, never ahead of the bytes it has already read.
using StripKernel = std::size_t (*)(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table);

// Returns how many bytes of in[0, n) have a table entry of zero.
using CountKernel = std::size_t (*)(const std::uint8_t* in, std::size_t n, const CharTable& table);

// The portable reference every other kernel must agree with.
std::size_t StripBlockScalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table);
std::size_t CountNotAllowedScalar(const std::uint8_t* in, std::size_t n, const CharTable& table);

// The gates of the vector kernels: the x86-64 ones, then the arm64 one.
#if defined(__x86_64__)
#define QUELBIX_HAVE_X86_KERNELS 1

// The instruction sets each vector kernel is compiled for, as GCC target
// strings. The dispatcher runs a kernel only on a CPU with every one of them.
#define QUELBIX_SSSE3_TARGET "ssse3"
#define QUELBIX_AVX2_TARGET "avx2,popcnt"
#define QUELBIX_AVX512VBMI2_TARGET "avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt,bmi,bmi2"

// Vector kernels; call one only when the CPU has its instruction set
// (SupportedKernels() lists those it has).
// SSSE3: nibble lookup with pshufb, compaction by 8-byte shuffle table.
std::size_t StripBlockSsse3(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table);
std::size_t CountNotAllowedSsse3(const std::uint8_t* in, std::size_t n, const CharTable& table);
// AVX2 (+ POPCNT): the same on 32 bytes at a time.
std::size_t StripBlockAvx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table);
std::size_t CountNotAllowedAvx2(const std::uint8_t* in, std::size_t n, const CharTable& table);
// AVX-512 VBMI2 (+ VBMI, BW): vpermi2b lookup, vpcompressb compaction.
std::size_t StripBlockAvx512Vbmi2(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table);
std::size_t CountNotAllowedAvx512Vbmi2(const std::uint8_t* in, std::size_t n, const CharTable& table);
#endif

// The NEON kernel, for arm64. Its target string names the CPU feature the
// dispatcher checks (the auxiliary vector's ASIMD bit); the code needs no
// target attribute, since Advanced SIMD is part of the arm64 baseline.
#if defined(__aarch64__)
#define QUELBIX_HAVE_NEON_KERNELS 1
#define QUELBIX_NEON_TARGET "asimd"

// NEON: nibble lookup with tbl, compaction by 8-byte tbl from the shuffle
// table, 32 bytes at a time.
std::size_t StripBlockNeon(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table);
std::size_t CountNotAllowedNeon(const std::uint8_t* in, std::size_t n, const CharTable& table);
#endif

// One kernel built into the program: its name (as QUELBIX_KERNEL spells it),
// the target string its code is compiled for (empty: any CPU), and its code
// for the strip and for --check, by byte value and in UTF-8 mode
// (utf8_kernels.h).
struct KernelInfo {
  std::string_view name;
  std::string_view target;
  StripKernel strip;
  CountKernel count;
  Utf8StripKernel utf8_strip;
  Utf8CountKernel utf8_count;
};

}  // namespace quelbix
