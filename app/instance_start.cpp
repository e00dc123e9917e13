// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/instance_start.h"

#include <unistd.h>

#include <algorithm>

#include "app/messages.h"
#include "platform/xdg_dirs.h"

namespace quelbix {

namespace {

void SayWhoIsWaitedFor() { Say("waiting for another quelbix (an open editor or a strip) to finish"); }

}  // namespace

WaitBound WaitBoundOf(const std::optional<double>& seconds) {
  if (!seconds) return std::nullopt;
  // A year is as good as for ever, and keeps the deadline from overflowing.
  const double bounded = std::min(*seconds, 365.0 * 24 * 3600);
  // Fractions survive: 0.5 becomes half a second of clock ticks.
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(bounded));
}

std::optional<InstanceLock> StartInstance(const WaitBound& bound) {
  const platform::ConfigFolder settings = platform::ChooseMachineConfigFolder();
  if (!settings.warning.empty()) Warn(settings.warning);
  InstanceLock::Notes notes;
  std::optional<InstanceLock::Deadline> deadline;
  // The deadline is fixed once, so Acquire's try in the session's folder and the one in the home
  // share a single bound.
  if (bound) deadline = std::chrono::steady_clock::now() + *bound;
  InstanceLock lock = InstanceLock::Acquire(&notes, ::isatty(STDERR_FILENO) ? SayWhoIsWaitedFor : nullptr, deadline);
  // Printed ahead of the time-out check, so a folder passed over is named even when the run ends
  // there.
  for (const std::string& warning : notes.warnings) Warn(warning);
  if (notes.timed_out) {
    Say(kLockHeldMessage);
    return std::nullopt;
  }
  // A time-out has already returned, so an unheld lock here means that no lock file was usable. It
  // is still returned, since none is kept for the time-out.
  if (!lock.held()) Warn("cannot take the instance lock (" + notes.problem + "); going on without it");
  return lock;
}

}  // namespace quelbix
