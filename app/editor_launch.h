// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Showing the editor: the command-line program never loads the GUI toolkit
// itself, it replaces itself with the editor executable.
#pragma once

#include <optional>
#include <string>

#include "app/instance_lock.h"

namespace quelbix {

// True when a display (X11 or Wayland) or an explicit Qt platform is named.
bool DisplayAvailable();

// True when the process has a controlling terminal (/dev/tty opens): it was
// started from a shell, not from a file manager or a launcher.
bool HasControllingTerminal();

// Replaces this process with the editor, which goes on holding the lock if it
// is held, shows message first if there is one, and ends with exit_status once
// closed. Returns only when the editor cannot start: then it prints the
// message and why to stderr and returns the status to end with.
int ShowEditor(const InstanceLock& lock, const std::optional<std::string>& message, int exit_status);

}  // namespace quelbix
