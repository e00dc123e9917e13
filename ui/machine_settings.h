// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// How the editor changes the machine-wide settings file: directly when this
// user may write the settings folder (root, or a folder of one's own), and
// otherwise through the settings helper with administrator rights.
#pragma once

#include <string>

#include "filter/char_table.h"
#include "filter/settings_file.h"

namespace quelbix {

// Whether this user may create and replace files in the folder, or, while it
// is missing, create it in the nearest folder above it that exists (access(2)
// with the real user).
bool UserMayWriteFolder(const std::string& folder);

// SaveSettings, through the helper when the folder is not the user's to
// write. Throws FileError (direct) or AdministratorRightsError (helper).
SaveOutcome SaveMachineSettings(const CharTable& table);

// DeleteSettingsFile likewise; with no file there, nothing needs doing.
void DeleteMachineSettings();

}  // namespace quelbix
