// The machine-wide settings file: 256 bytes, byte i = entry i of AllowedChars.
#pragma once

#include <string>

#include "filter/char_table.h"

namespace quelbix {

// <first absolute entry of $XDG_CONFIG_DIRS, or /etc/xdg>/Vorantic/Quelbix//Quelbix.dat
std::string SettingsFileName();
// The folder a save creates: <config folder>/Vorantic/Quelbix/
std::string SettingsFolderName();

// Default set, overlaid with the file's first 256 bytes if there is a file,
// then snapshot and redraw. Throws FileError ("Cannot open file ...").
void LoadSettings(const RedrawRequest& redraw = {});

// Deletes the file for the default set; otherwise replaces it atomically with
// the table and takes the snapshot. Throws FileError ("Cannot create file ...",
// or "Cannot delete file ..." on the delete path).
void SaveSettings();

// Deletes the file if there is one. Throws FileError ("Cannot delete file ...")
// when a file is there and cannot be removed.
void DeleteSettingsFile();

}  // namespace quelbix
