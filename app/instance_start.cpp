// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/instance_start.h"

#include <unistd.h>

#include "app/messages.h"
#include "platform/xdg_dirs.h"

namespace quelbix {

namespace {

void SayWhoIsWaitedFor() {
  Say("waiting for another quelbix (an open editor or a strip) to finish");
}

}  // namespace

InstanceLock StartInstance() {
  const platform::ConfigFolder settings = platform::ChooseMachineConfigFolder();
  if (!settings.warning.empty()) Warn(settings.warning);
  InstanceLock::Notes notes;
  InstanceLock lock = InstanceLock::Acquire(&notes, ::isatty(STDERR_FILENO) ? SayWhoIsWaitedFor : nullptr);
  for (const std::string& warning : notes.warnings) Warn(warning);
  if (!lock.held()) Warn("cannot take the instance lock (" + notes.problem + "); going on without it");
  return lock;
}

}  // namespace quelbix
