// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The machine-wide settings file: 256 bytes, byte i = entry i of the table.
//
// The short forms find the file below the machine's configuration folder
// (platform::MachineConfigFolder: /etc/xdg, or $QUELBIX_SETTINGS_DIR); the
// forms that take a folder or a file name work on that one, whatever the
// environment says.
#pragma once

#include <string>

#include "settings/char_table.h"

namespace quelbix {

// <config_folder>/Vorantic/Quelbix/Quelbix.dat (one "/" is added after the
// folder unless it ends with one).
std::string SettingsFileName(const std::string& config_folder);
// The folder a save creates: <config_folder>/Vorantic/Quelbix/
std::string SettingsFolderName(const std::string& config_folder);
// The same below platform::MachineConfigFolder().
std::string SettingsFileName();
std::string SettingsFolderName();

// What a save did with the file.
enum class SaveOutcome {
  kWritten,  // the file now holds the table: it is the saved table
  kDeleted,  // the table is the default set, which is kept as no file
};

// The default set, overlaid with the file's first 256 bytes if there is a
// file (a folder in its place counts as none). Throws FileError
// ("Cannot open file ...").
CharTable ReadSettingsFile(const std::string& file_name);
CharTable LoadSettings();

// Creates the missing folders (0755, whatever the umask), then replaces the
// file atomically with the table (0644), and syncs the file and its folder so
// that the saved set survives a power cut. Throws FileError ("Cannot create
// folder ..." for a folder that cannot be made, "The set was saved ... but it
// may not be on the disk yet" when only the folder's sync failed, else
// "Cannot create file ..."). The temporaries of saves killed half way are
// removed first: the caller holds the SettingsLock.
void WriteSettingsFile(const std::string& file_name, const CharTable& table);

// Deletes the file if there is one (and leftover temporaries), and syncs its folder. Throws FileError ("Cannot delete
// file ...") when a file is there and cannot be removed.
void DeleteSettingsFile(const std::string& file_name);
void DeleteSettingsFile();

// Deletes the file for the default set, otherwise writes it. Throws what
// DeleteSettingsFile or WriteSettingsFile throw.
SaveOutcome SaveSettingsFile(const std::string& file_name, const CharTable& table);
SaveOutcome SaveSettings(const CharTable& table);

}  // namespace quelbix
