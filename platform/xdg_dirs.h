// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The XDG base directories this program uses.
#pragma once

#include <string>

namespace quelbix::platform {

// The base system configuration folder of the XDG rules, which holds the
// machine-wide settings.
inline constexpr const char* kSystemConfigFolder = "/etc/xdg";

// The variable that moves the machine-wide folder (tests, relocated installs).
inline constexpr const char* kSettingsDirVariable = "QUELBIX_SETTINGS_DIR";

struct ConfigFolder {
  std::string path;
  std::string warning;  // why $QUELBIX_SETTINGS_DIR was not used, if it was set
};

// The machine-wide configuration folder: $QUELBIX_SETTINGS_DIR when it is an
// absolute path, else /etc/xdg. A relative or empty value is passed over, and
// warning says so; $XDG_CONFIG_DIRS never counts, so every session, cron and
// sudo read one file.
ConfigFolder ChooseMachineConfigFolder();
// Its path alone.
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

// The last resort for the lock when the folder above is not usable: a folder
// of the user's home, which no one else can plant. $HOME/.cache/quelbix
// ($HOME when absolute, else the home of the password database), created
// 0700 and accepted only when it is a real folder owned by this user with no
// group or other access.
RuntimeFolder HomeLockFolder();

// The folder of this user's state that outlives a run (the progress records
// of strips on file systems without extended attributes): for root
// /var/lib/quelbix, else $XDG_STATE_HOME/quelbix ($XDG_STATE_HOME when
// absolute, else $HOME/.local/state). Created 0700 and accepted only when it
// is a real folder owned by this user with no group or other access.
// With create false, a folder that does not exist yet is no folder, and one
// that exists but is not private is a problem.
RuntimeFolder StateFolder(bool create = true);

}  // namespace quelbix::platform
