// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/machine_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QString>

#include "platform/xdg_dirs.h"
#include "settings/settings_lock.h"

namespace quelbix {

namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder above path ("/a/b/" and "/a/b" give "/a").
std::string Parent(const std::string& path) {
  const std::string folder = WithoutTrailingSlashes(path);
  const std::size_t slash = folder.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
}

// The helper writes below the system folder whatever the editor's folder is;
// it must not be asked to save a folder moved elsewhere.
void RequireSystemFolder() {
  if (WithoutTrailingSlashes(platform::MachineConfigFolder()) == platform::kSystemConfigFolder) return;
  throw AdministratorRightsError("The settings folder \"" + SettingsFolderName() +
                                 "\" is not writable, and saving as administrator writes only the built-in folder \"" +
                                 SettingsFolderName(platform::kSystemConfigFolder) + "\".");
}

void AskHelper(const QByteArray& request, const QString& action, const HelperWaitNotice& waiting) {
  RequireSystemFolder();
  AskSettingsHelper(SettingsHelperPath(), request, action, waiting);
}

// A save of the editor's own, serialised with those of the command line and
// the helper; it is not held while the helper runs, which takes it itself.
SettingsLock LockForDirectSave() { return SettingsLock::Take(platform::MachineConfigFolder()); }

void Delete(const QString& action, const HelperWaitNotice& waiting) {
  const std::string file_name = SettingsFileName();
  if (UserMayWriteFolder(SettingsFolderName()) || !Exists(file_name)) {
    const SettingsLock lock = LockForDirectSave();
    DeleteSettingsFile(file_name);
    return;
  }
  AskHelper(DeleteRequest(), action, waiting);
}

}  // namespace

bool UserMayWriteFolder(const std::string& folder) {
  std::string existing = folder;
  while (!Exists(existing) && existing != "/") existing = Parent(existing);
  return ::access(existing.c_str(), W_OK | X_OK) == 0;
}

SaveOutcome SaveMachineSettings(const CharTable& table, const HelperWaitNotice& waiting) {
  if (UserMayWriteFolder(SettingsFolderName())) {
    const SettingsLock lock = LockForDirectSave();
    return SaveSettings(table);
  }
  if (IsDefaultSet(table)) {
    Delete(QStringLiteral("Saving"), waiting);
    return SaveOutcome::kDeleted;
  }
  AskHelper(WriteRequest(table), QStringLiteral("Saving"), waiting);
  return SaveOutcome::kWritten;
}

void DeleteMachineSettings(const HelperWaitNotice& waiting) {
  Delete(QStringLiteral("Restoring the defaults"), waiting);
}

}  // namespace quelbix
