// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The command that saves a set from a terminal, for a user whose editor
// cannot get administrator rights.
#pragma once

#include <QString>

#include "settings/char_table.h"

namespace quelbix {

// "sudo quelbix --defaults" for the built-in set, "sudo quelbix --set none"
// when nothing is allowed, else "sudo quelbix --set LIST".
QString TerminalSaveCommand(const CharTable& table);

// The line that offers it, then the command on a line of its own.
QString TerminalSaveAdvice(const CharTable& table);

}  // namespace quelbix
