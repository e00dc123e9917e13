// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The XDG base directories this program uses.
#pragma once

#include <string>

namespace quelbix::platform {

// The base system configuration folder of the XDG rules.
inline constexpr const char* kSystemConfigFolder = "/etc/xdg";

// The machine-wide configuration folder: the last absolute entry of
// $XDG_CONFIG_DIRS, or /etc/xdg when it has none. The last entry is the base
// system folder: desktops put per-user or per-desktop folders in front of it
// (Plasma puts ~/.config/kdedefaults first), and a machine-wide choice must
// not move with them.
std::string MachineConfigFolder();

struct RuntimeFolder {
  std::string path;     // empty when no folder is usable
  std::string warning;  // why $XDG_RUNTIME_DIR was passed over, if it was
  std::string problem;  // why there is no folder, if there is none
};

// A folder private to this user for the session's lock: $XDG_RUNTIME_DIR when
// it is an absolute folder owned by this user with mode 0700, as the XDG rules
// require; otherwise /tmp/quelbix-<uid>, created 0700 and accepted only when
// it is a real folder owned by this user with no group or other access.
RuntimeFolder SessionRuntimeFolder();

}  // namespace quelbix::platform
