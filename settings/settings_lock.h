// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// One save of the settings at a time on the whole machine, whichever
// session, user or program saves: an flock on the settings root folder
// (/etc/xdg, or $QUELBIX_SETTINGS_DIR), which always exists and which every
// saver may open. The instance lock cannot do this: it is per session.
#pragma once

#include <string>
#include <utility>

#include "platform/posix_file.h"

namespace quelbix {

class SettingsLock {
 public:
  enum class State {
    kHeld,
    kTimedOut,     // another saver held it past the wait's deadline
    kUnavailable,  // the folder cannot be opened or locked: error says why
  };

  // Opens root_folder and takes its lock as wait says. Held until the
  // object goes.
  static SettingsLock Take(const std::string& root_folder, const platform::LockWait& wait = {});

  State state() const { return state_; }
  int error() const { return error_; }

 private:
  SettingsLock(platform::PosixFile folder, State state, int error)
      : folder_(std::move(folder)), state_(state), error_(error) {}
  platform::PosixFile folder_;
  State state_;
  int error_;
};

}  // namespace quelbix
