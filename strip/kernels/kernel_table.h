// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Which strip kernel runs: the fastest one the CPU has, chosen once at first
// use, or the one $QUELBIX_KERNEL names (for debugging and measuring).
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "strip/kernels/block_kernels.h"

namespace quelbix {

// Every kernel built into the program, slowest to fastest, scalar first.
std::span<const KernelInfo> BuiltKernels();

// Whether this CPU, and the OS (vector registers saved), has every feature of
// a kernel's target string. An empty target runs anywhere.
bool CpuRunsTarget(std::string_view target);

// The built kernels this CPU runs, in the same order. Tests run each of them
// against the scalar one.
std::span<const KernelInfo> SupportedKernels();

// The kernel of that name if this CPU runs it, else null (benchmarks, tests).
const KernelInfo* FindKernel(std::string_view name);

class KernelChoiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A kernel picked by name, or why none could be.
struct KernelChoice {
  const KernelInfo* kernel = nullptr;
  std::string error;  // set when kernel is null

  // The kernel; throws KernelChoiceError with the error when there is none.
  const KernelInfo& Required() const;
};

// An empty name picks the last (fastest) of supported; any other name must be
// a built kernel that is among supported.
KernelChoice ChooseKernel(std::string_view name, std::span<const KernelInfo> supported);

// The kernel of this run, for the program, its tests and the benchmark
// alike: ChooseKernel of $QUELBIX_KERNEL (unset or empty: the fastest)
// against this CPU, read once.
const KernelChoice& KernelOfRun();

}  // namespace quelbix
