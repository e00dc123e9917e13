#include "filter/strip_dispatch.h"

#include <array>
#include <cstddef>

namespace quelbix {

namespace {

struct KernelList {
  std::array<KernelInfo, 4> kernels{};
  std::size_t count = 0;
  void Add(std::string_view name, StripKernel kernel) { kernels[count++] = {name, kernel}; }
};

// libgcc reads CPUID once, in a constructor of its own, and also checks that
// the OS saves the vector registers (XCR0); these checks only read its result.
KernelList DetectKernels() {
  KernelList list;
  list.Add("scalar", &StripBlockScalar);
#if defined(QUELBIX_HAVE_X86_KERNELS)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) list.Add("ssse3", &StripBlockSsse3);
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"))
    list.Add("avx2", &StripBlockAvx2);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2") &&
      __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
      __builtin_cpu_supports("bmi2"))
    list.Add("avx512vbmi2", &StripBlockAvx512Vbmi2);
#endif
  return list;
}

const KernelList& Kernels() {
  static const KernelList list = DetectKernels();
  return list;
}

}  // namespace

std::span<const KernelInfo> SupportedKernels() {
  const KernelList& list = Kernels();
  return {list.kernels.data(), list.count};
}

const KernelInfo& ActiveKernel() { return SupportedKernels().back(); }

const KernelInfo* FindKernel(std::string_view name) {
  for (const KernelInfo& info : SupportedKernels())
    if (info.name == name) return &info;
  return nullptr;
}

}  // namespace quelbix
