// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Counting kernels: how many bytes of a block the table does not allow, with
// nothing stored. They stand beside the strip kernels, one per instruction
// set that has a faster way than the strip kernel's own count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/char_table.h"
#include "filter/kernels/strip_kernel.h"

namespace quelbix {

using CountKernel = std::size_t (*)(const std::uint8_t* in, std::size_t n, const CharTable& table);

// The portable reference.
std::size_t CountNotAllowedScalar(const std::uint8_t* in, std::size_t n, const CharTable& table);

#if defined(QUELBIX_HAVE_X86_KERNELS)
std::size_t CountNotAllowedAvx2(const std::uint8_t* in, std::size_t n, const CharTable& table);
std::size_t CountNotAllowedAvx512Vbmi2(const std::uint8_t* in, std::size_t n, const CharTable& table);
#endif

// The counting kernel of the strip kernel's instruction set, so that it runs
// wherever that one does; null when there is none (then the strip kernel
// counts).
CountKernel CountKernelFor(const KernelInfo& strip_kernel);

}  // namespace quelbix
