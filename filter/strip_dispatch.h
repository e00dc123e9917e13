// Picks the fastest kernel the CPU runs, once, at first use.
#pragma once

#include <span>
#include <string_view>

#include "filter/strip_kernel.h"

namespace quelbix {

// Every kernel built into the program that this CPU can run, scalar first,
// slowest to fastest. Tests run each of them against the scalar one.
std::span<const KernelInfo> SupportedKernels();

// The kernel the strip uses: the best supported one.
const KernelInfo& ActiveKernel();

// The kernel of that name if this CPU runs it, else null (benchmarks, tests).
const KernelInfo* FindKernel(std::string_view name);

}  // namespace quelbix
