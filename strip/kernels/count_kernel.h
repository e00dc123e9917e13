// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Counting kernels: how many bytes of a block the table does not allow, with
// nothing stored; one per instruction set, each in its strip kernel's row of
// the table (kernel_table.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/char_table.h"
#include "strip/kernels/block_kernels.h"

namespace quelbix {

// The portable reference.
std::size_t CountNotAllowedScalar(const std::uint8_t* in, std::size_t n, const CharTable& table);

#if defined(QUELBIX_HAVE_X86_KERNELS)
std::size_t CountNotAllowedSsse3(const std::uint8_t* in, std::size_t n, const CharTable& table);
std::size_t CountNotAllowedAvx2(const std::uint8_t* in, std::size_t n, const CharTable& table);
std::size_t CountNotAllowedAvx512Vbmi2(const std::uint8_t* in, std::size_t n, const CharTable& table);
#endif

#if defined(QUELBIX_HAVE_NEON_KERNELS)
std::size_t CountNotAllowedNeon(const std::uint8_t* in, std::size_t n, const CharTable& table);
#endif

}  // namespace quelbix
