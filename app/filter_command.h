// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// quelbix -: standard input to standard output, without the bytes the set
// does not allow.
#pragma once

#include "settings/char_table.h"
#include "strip/kernels/block_kernels.h"

namespace quelbix {

// 0 once the input has ended. A reader that went away ends the run at once,
// silently, by SIGPIPE, as tr does; another read or write error is one line
// and 1. verbose: the counts, on stderr, since stdout is the data.
int RunFilter(const CharTable& table, const KernelInfo& kernel, bool utf8, bool verbose);

}  // namespace quelbix
