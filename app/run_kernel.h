// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The kernel a run strips or checks with, and whether its pass reads ahead,
// chosen once for the whole run.
#pragma once

#include "strip/kernels/block_kernels.h"

namespace quelbix {

// The run's kernel (KernelOfRun), or null when $QUELBIX_KERNEL names one that
// this build or CPU lacks, after one line on stderr that is the same for
// every command.
const KernelInfo* KernelOrMessage();

// Whether each pass reads ahead on a second thread: not when
// $QUELBIX_READ_AHEAD is 0 (to compare the two, or where threads are
// unwelcome), nor on a single processor.
bool ReadAheadOfRun();

}  // namespace quelbix
