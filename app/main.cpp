// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <csignal>

#include "app/exit_status.h"
#include "app/startup.h"
#include "platform/standard_descriptors.h"

int main(int argc, char** argv) {
  if (!quelbix::platform::OpenStandardDescriptors()) return quelbix::kExitFailure;
  // A message written to a closed pipe fails with EPIPE; it never turns the
  // exit status into death by SIGPIPE. The editor puts the default back.
  std::signal(SIGPIPE, SIG_IGN);
  return quelbix::RunQuelbix(argc, argv);
}
