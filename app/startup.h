// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The start-up sequence: take the instance lock, load the table, then strip
// the named file or hand over to the editor.
#pragma once

namespace quelbix {

// The whole run of the command-line program; returns its exit status unless
// it has become the editor.
int RunQuelbix(int argc, const char* const* argv);

}  // namespace quelbix
