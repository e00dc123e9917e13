// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// quelbix --check FILE...: which files hold bytes that the set does not
// allow, without changing any.
#pragma once

#include "app/command_line.h"

namespace quelbix {

// Like cmp: 0 when no file holds such a byte, 1 when some file does, 2 when
// a file (or the settings) could not be read. Each file that holds some gets
// one line on stdout: "FILE: N of M bytes not allowed, the first at offset X",
// or with -l only its name as given (-0: ended by a NUL). --keep checks
// against that set; 75 when the instance lock was not had within --wait.
int RunCheck(const CommandLine& line);

}  // namespace quelbix
