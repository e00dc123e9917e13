// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What every instance does before it reads or writes the settings: say which
// settings folder it passed over, and take the instance lock.
#pragma once

#include <chrono>
#include <optional>

#include "app/instance_lock.h"

namespace quelbix {

// How long a run waits for each lock (--wait); none: without time-out.
using WaitBound = std::optional<std::chrono::steady_clock::duration>;
WaitBound WaitBoundOf(const std::optional<double>& seconds);

inline constexpr const char* kLockHeldMessage = "another quelbix holds the lock (an open editor or a strip)";

// Prints the warnings on stderr ("quelbix: warning: ..."), and once the wait
// for the lock passes a second, on a terminal, that it waits for another
// instance. Without the lock the run goes on, unserialised, rather than not
// at all, and a warning says why. None when bound passed while another
// instance held the lock: then one line says so.
std::optional<InstanceLock> StartInstance(const WaitBound& bound = std::nullopt);

}  // namespace quelbix
