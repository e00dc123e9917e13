// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/run_kernel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/processors.h"
#include "strip/kernels/kernel_table.h"

namespace quelbix {

const KernelInfo* KernelOrMessage() {
  const KernelChoice& choice = KernelOfRun();
  if (choice.kernel == nullptr) std::fprintf(stderr, "quelbix: %s\n", choice.error.c_str());
  return choice.kernel;
}

bool ReadAheadOfRun() {
  const char* value = std::getenv("QUELBIX_READ_AHEAD");
  if (value != nullptr && std::strcmp(value, "0") == 0) return false;
  // With one processor the reader would only take turns with the pass.
  return platform::UsableProcessors() > 1;
}

}  // namespace quelbix
