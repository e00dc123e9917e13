// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/kernels/kernel_table.h"

#include <array>
#include <cstdlib>
#include <vector>

#if defined(__aarch64__)
#include <sys/auxv.h>
#endif

namespace quelbix {

namespace {

// The kernels built into the program, slowest first. Adding one is one row:
// its target string decides on which CPUs its strip and its count run. In
// the UTF-8 mode, AVX-512 takes AVX2's kernels: every CPU with AVX-512 has
// AVX2.
constexpr KernelInfo kBuiltKernels[] = {
    {"scalar", "", &StripBlockScalar, &CountNotAllowedScalar, &StripUtf8Scalar, &CountUtf8Scalar},
#if defined(QUELBIX_HAVE_X86_KERNELS)
    {"ssse3", QUELBIX_SSSE3_TARGET, &StripBlockSsse3, &CountNotAllowedSsse3, &StripUtf8Ssse3, &CountUtf8Ssse3},
    {"avx2", QUELBIX_AVX2_TARGET, &StripBlockAvx2, &CountNotAllowedAvx2, &StripUtf8Avx2, &CountUtf8Avx2},
    {"avx512vbmi2", QUELBIX_AVX512VBMI2_TARGET, &StripBlockAvx512Vbmi2, &CountNotAllowedAvx512Vbmi2, &StripUtf8Avx2,
     &CountUtf8Avx2},
#endif
#if defined(QUELBIX_HAVE_NEON_KERNELS)
    {"neon", QUELBIX_NEON_TARGET, &StripBlockNeon, &CountNotAllowedNeon, &StripUtf8Neon, &CountUtf8Neon},
#endif
};

// One feature of a target string and how to ask the CPU for it. The
// __builtin_cpu_supports names are GCC's target names for these features;
// libgcc reads CPUID once, in a constructor of its own, and also checks that
// the OS saves the vector registers (XCR0).
struct CpuFeature {
  std::string_view name;
  bool (*present)();
};

#if defined(QUELBIX_HAVE_X86_KERNELS)
#define QUELBIX_CPU_FEATURE(name)                          \
  CpuFeature {                                             \
    name, [] { return __builtin_cpu_supports(name) != 0; } \
  }
constexpr CpuFeature kCpuFeatures[] = {
    QUELBIX_CPU_FEATURE("ssse3"),    QUELBIX_CPU_FEATURE("popcnt"),     QUELBIX_CPU_FEATURE("avx2"),
    QUELBIX_CPU_FEATURE("bmi"),      QUELBIX_CPU_FEATURE("bmi2"),       QUELBIX_CPU_FEATURE("avx512f"),
    QUELBIX_CPU_FEATURE("avx512bw"), QUELBIX_CPU_FEATURE("avx512vbmi"), QUELBIX_CPU_FEATURE("avx512vbmi2"),
};
#undef QUELBIX_CPU_FEATURE
#elif defined(QUELBIX_HAVE_NEON_KERNELS)
// The kernel's hardware capability bits, as the kernel reports them.
constexpr CpuFeature kCpuFeatures[] = {
    {"asimd", [] { return (::getauxval(AT_HWCAP) & HWCAP_ASIMD) != 0; }},
};
#else
constexpr std::array<CpuFeature, 0> kCpuFeatures{};
#endif

constexpr const CpuFeature* FindFeature(std::string_view name) {
  for (const CpuFeature& feature : kCpuFeatures)
    if (feature.name == name) return &feature;
  return nullptr;
}

// Calls each(feature name) for the comma-separated names of a target string.
template <typename Each>
constexpr bool AllFeatures(std::string_view target, Each each) {
  while (!target.empty()) {
    const std::size_t comma = target.find(',');
    if (!each(target.substr(0, comma))) return false;
    target = comma == std::string_view::npos ? std::string_view() : target.substr(comma + 1);
  }
  return true;
}

// A feature missing from kCpuFeatures would make its kernel never run.
constexpr bool EveryTargetFeatureIsKnown() {
  for (const KernelInfo& info : kBuiltKernels)
    if (!AllFeatures(info.target, [](std::string_view name) { return FindFeature(name) != nullptr; })) return false;
  return true;
}
static_assert(EveryTargetFeatureIsKnown(), "a kernel's target names a feature kCpuFeatures lacks");

std::string Names(std::span<const KernelInfo> kernels) {
  std::string names;
  for (const KernelInfo& info : kernels) {
    if (!names.empty()) names += ' ';
    names.append(info.name);
  }
  return names;
}

const KernelInfo* FindIn(std::span<const KernelInfo> kernels, std::string_view name) {
  for (const KernelInfo& info : kernels)
    if (info.name == name) return &info;
  return nullptr;
}

}  // namespace

std::span<const KernelInfo> BuiltKernels() { return kBuiltKernels; }

bool CpuRunsTarget(std::string_view target) {
  return AllFeatures(target, [](std::string_view name) {
    const CpuFeature* feature = FindFeature(name);
    return feature && feature->present();
  });
}

std::span<const KernelInfo> SupportedKernels() {
  static const std::vector<KernelInfo> supported = [] {
    std::vector<KernelInfo> kernels;
    for (const KernelInfo& info : kBuiltKernels)
      if (CpuRunsTarget(info.target)) kernels.push_back(info);
    return kernels;
  }();
  return supported;
}

const KernelInfo* FindKernel(std::string_view name) { return FindIn(SupportedKernels(), name); }

KernelChoice ChooseKernel(std::string_view name, std::span<const KernelInfo> supported) {
  if (supported.empty()) return {nullptr, "no strip kernel runs on this CPU"};
  if (name.empty()) return {&supported.back(), {}};
  if (const KernelInfo* kernel = FindIn(supported, name)) return {kernel, {}};
  std::string error = "QUELBIX_KERNEL=";
  error.append(name);
  if (!FindIn(BuiltKernels(), name))
    error.append(": no such strip kernel (there are: ").append(Names(BuiltKernels()));
  else
    error.append(": this CPU cannot run that strip kernel (it runs: ").append(Names(supported));
  return {nullptr, error.append(")")};
}

const KernelInfo& KernelChoice::Required() const {
  if (!kernel) throw KernelChoiceError(error);
  return *kernel;
}

const KernelChoice& KernelOfRun() {
  static const KernelChoice choice = [] {
    const char* name = std::getenv("QUELBIX_KERNEL");
    return ChooseKernel(name ? name : "", SupportedKernels());
  }();
  return choice;
}

}  // namespace quelbix
