// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The program's exit statuses.
#pragma once

namespace quelbix {

inline constexpr int kExitOk = 0;
// A file was not stripped, the settings could not be read, or output could
// not be written.
inline constexpr int kExitFailure = 1;
// The editor could not be shown (no display).
inline constexpr int kExitNoEditor = 2;
// A usage error: an unknown option, a bad LIST (EX_USAGE).
inline constexpr int kExitUsage = 64;
// A lock was not had within --wait SECONDS (EX_TEMPFAIL).
inline constexpr int kExitTempFail = 75;
// A strip stopped by signal N ends by that signal (platform::DieOfSignal),
// which a shell shows as 128 + N.

}  // namespace quelbix
