// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// How wide a terminal is, and whether it was resized (SIGWINCH) since the
// last look, so that a line redrawn on it never wraps.
#pragma once

namespace quelbix::platform {

// The columns of the terminal on fd, or 0 when fd is none or does not say.
int TerminalColumns(int fd);

// From the first call on, SIGWINCH sets a flag that WindowResized() takes;
// its handler restarts interrupted calls, so that no wait fails by it.
void WatchWindowSize();
bool WindowResized();

}  // namespace quelbix::platform
