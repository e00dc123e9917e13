// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The program's exit statuses.
#pragma once

namespace quelbix {

inline constexpr int kExitOk = 0;
// The file was not stripped, or the settings could not be read.
inline constexpr int kExitFailure = 1;
// The editor could not be shown (no display).
inline constexpr int kExitNoEditor = 2;
// An unknown option in first place (EX_USAGE); no other outcome uses it.
inline constexpr int kExitUsage = 64;
// A strip stopped by signal N ends by that signal (platform::DieOfSignal),
// which a shell shows as 128 + N.

}  // namespace quelbix
