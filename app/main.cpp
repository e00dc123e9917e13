// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/exit_status.h"
#include "app/startup.h"
#include "platform/standard_descriptors.h"

int main(int argc, char** argv) {
  if (!quelbix::platform::OpenStandardDescriptors()) return quelbix::kExitFailure;
  return quelbix::RunQuelbix(argc, argv);
}
