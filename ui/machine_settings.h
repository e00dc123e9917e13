// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// How the editor changes the machine-wide settings file: directly when this
// user may write the settings folder (root, or a folder of one's own), and
// otherwise through the settings helper with administrator rights. The
// helper writes only below the system configuration folder, so a settings
// folder moved elsewhere that this user may not write cannot be saved.
#pragma once

#include <string>

#include "settings/char_table.h"
#include "settings/settings_file.h"
#include "ui/settings_helper_client.h"

namespace quelbix {

// Whether this user may create and replace files in the folder, or, while it
// is missing, create it in the nearest folder above it that exists (access(2)
// with the real user).
bool UserMayWriteFolder(const std::string& folder);

// SaveSettings, through the helper when the folder is not the user's to
// write; waiting hears when the wait for the helper begins and ends. Throws
// FileError (direct) or AdministratorRightsError (helper, or a folder the
// helper does not write).
SaveOutcome SaveMachineSettings(const CharTable& table, const HelperWaitNotice& waiting = {});

// DeleteSettingsFile likewise; with no file there, nothing needs doing.
void DeleteMachineSettings(const HelperWaitNotice& waiting = {});

}  // namespace quelbix
