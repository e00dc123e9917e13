// The XDG base directories this program uses.
#pragma once

#include <string>

namespace quelbix::platform {

// The machine-wide configuration folder: the first absolute entry of
// $XDG_CONFIG_DIRS, or /etc/xdg when the variable is unset or empty.
// Empty when the variable names no absolute folder.
std::string MachineConfigFolder();

// A folder private to this user for the session's lock: $XDG_RUNTIME_DIR when
// it is an absolute folder, otherwise /tmp/quelbix-<uid>, created 0700 and
// accepted only when it is a real folder owned by us with no group or other
// access. Empty when neither is usable.
std::string SessionRuntimeFolder();

}  // namespace quelbix::platform
