// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// quelbix --drop-record FILE...: removes the progress record that an
// interrupted strip left on each file, which is not changed, so that the
// next run strips the file as it stands.
#pragma once

#include "app/command_line.h"

namespace quelbix {

// 0 when every file had its record removed; 1 when one had none, or could
// not be opened, locked or cleared, each with its line.
int RunDropRecord(const CommandLine& line);

}  // namespace quelbix
