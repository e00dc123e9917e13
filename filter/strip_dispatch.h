// Picks the fastest kernel the CPU runs, once, at first use.
#pragma once

#include <span>
#include <string_view>

#include "filter/strip_kernel.h"

namespace quelbix {

// Every kernel built into the program that this CPU can run, scalar first.
std::span<const KernelInfo> SupportedKernels();

// The kernel the strip uses: the best supported one.
const KernelInfo& ActiveKernel();

}  // namespace quelbix
