// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The allowed set from the shell: --show, --allow, --deny, --set, --defaults.
#pragma once

#include "app/command_line.h"

namespace quelbix {

// --show: the set in force on stdout as a byte list, and on stderr whether it
// comes from the settings file (which) or is the built-in set. 0, or 1 when
// the settings cannot be read; 75 when the instance lock was not had within
// --wait (as for the commands below).
int ShowAllowedSet(const CommandLine& line);

// --allow, --deny, --set LIST and --defaults: changes the set under the
// instance lock and saves it as the editor does (the default set is kept as
// no file). Entries that the request does not touch keep their stored value.
// 0; 64 for a bad LIST, before anything else; 1 when the settings cannot be
// read or saved (without write access: one line that names the folder and
// the sudo that saving needs).
int ChangeAllowedSet(const CommandLine& line);

}  // namespace quelbix
