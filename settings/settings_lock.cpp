// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "settings/settings_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace quelbix {

// Opens the folder and locks it through that handle, which the returned object then owns; failures
// come back as a state with an errno, not as an exception.
SettingsLock SettingsLock::Take(const std::string& root_folder, const platform::LockWait& wait) {
  platform::PosixFile folder = platform::PosixFile::Open(root_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY);
  if (!folder.IsOpen()) return {std::move(folder), State::kUnavailable, errno};
  const int error = folder.LockExclusive(wait);
  if (error == 0) return {std::move(folder), State::kHeld, 0};
  // The opened folder is not handed on here, so an object without the lock keeps no handle.
  return {platform::PosixFile(), error == ETIMEDOUT ? State::kTimedOut : State::kUnavailable, error};
}

}  // namespace quelbix
