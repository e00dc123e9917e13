// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/machine_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include "ui/settings_helper_client.h"

namespace quelbix {

namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The folder above path ("/a/b/" and "/a/b" give "/a").
std::string Parent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

void Delete(const QString& action) {
  const std::string file_name = SettingsFileName();
  if (UserMayWriteFolder(SettingsFolderName()) || !Exists(file_name)) {
    DeleteSettingsFile(file_name);
    return;
  }
  RunSettingsHelper(SettingsHelperPath(), DeleteRequest(), action);
}

}  // namespace

bool UserMayWriteFolder(const std::string& folder) {
  std::string existing = folder;
  while (!Exists(existing) && existing != "/") existing = Parent(existing);
  return ::access(existing.c_str(), W_OK | X_OK) == 0;
}

SaveOutcome SaveMachineSettings(const CharTable& table) {
  if (UserMayWriteFolder(SettingsFolderName())) return SaveSettings(table);
  if (IsDefaultSet(table)) {
    Delete(QStringLiteral("Saving"));
    return SaveOutcome::kDeleted;
  }
  RunSettingsHelper(SettingsHelperPath(), WriteRequest(table), QStringLiteral("Saving"));
  return SaveOutcome::kWritten;
}

void DeleteMachineSettings() { Delete(QStringLiteral("Restoring the defaults")); }

}  // namespace quelbix
