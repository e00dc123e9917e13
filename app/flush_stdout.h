// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Output that cannot be written is an error, not a success (as coreutils'
// close_stdout): a closed or full standard output fails the command.
#pragma once

namespace quelbix {

// Flushes stdout; on a write error (now or earlier) says so in one line,
// "quelbix: write error: REASON", and returns false.
bool FlushStdout();

}  // namespace quelbix
