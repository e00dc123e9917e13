// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The kernel a run strips or checks with, and whether its pass reads ahead,
// chosen once for the whole run.
#pragma once

#include "strip/kernels/block_kernels.h"

namespace quelbix {

// The kernel $QUELBIX_KERNEL names, or, unset or empty, the fastest this CPU
// runs. A name that this build or CPU lacks is reported on stderr in one
// line, the same for every command, and gives null.
const KernelInfo* KernelOfRun();

// Whether each pass reads ahead on a second thread: not when
// $QUELBIX_READ_AHEAD is 0 (to compare the two, or where threads are
// unwelcome), nor on a single processor.
bool ReadAheadOfRun();

}  // namespace quelbix
