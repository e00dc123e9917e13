#include "filter/strip_dispatch.h"

#include <array>

namespace quelbix {

namespace {

constexpr std::array kAllKernels{
    KernelInfo{"scalar", &StripBlockScalar},
};

}  // namespace

std::span<const KernelInfo> SupportedKernels() { return kAllKernels; }

const KernelInfo& ActiveKernel() {
  static const KernelInfo& best = SupportedKernels().back();
  return best;
}

}  // namespace quelbix
