// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What every instance does before it reads or writes the settings: say which
// settings folder it passed over, and take the instance lock.
#pragma once

#include "app/instance_lock.h"

namespace quelbix {

// Prints the warnings on stderr ("quelbix: warning: ..."), and once the wait
// for the lock passes a second, on a terminal, that it waits for another
// instance. Without the lock the run goes on, unserialised, rather than not
// at all, and a warning says why.
InstanceLock StartInstance();

}  // namespace quelbix
