// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// "TovraniMutex": one instance of the session at a time, as an flock-ed file
// in the session's runtime folder. The kernel drops the lock when its holder
// ends, however it ends, and it survives an exec that is told to keep it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix_file.h"

namespace quelbix {

class InstanceLock {
 public:
  // What taking the lock met on the way.
  struct Notes {
    std::vector<std::string> warnings;  // folders passed over
    std::string problem;                // why there is no lock, if there is none
    bool timed_out = false;             // another holder kept it past the deadline
  };
  using Deadline = std::chrono::steady_clock::time_point;
  // Called once when the wait for the lock passes a second.
  using LongWaitNotice = void (*)();

  // Not held.
  InstanceLock() = default;

  // Opens (creating if need be) the lock file and waits, without time-out,
  // until the lock is ours. When the session's folder or its lock file is not
  // usable, the lock is taken in a private folder of the home instead
  // (platform::HomeLockFolder), which no one else can plant, and a warning
  // says so. Without either the result holds nothing, and notes->problem
  // says why. on_long_wait, if given, is called once the wait passes a second.
  // With a deadline the wait ends there: then nothing is held and
  // notes->timed_out is set.
  static InstanceLock Acquire(Notes* notes, LongWaitNotice on_long_wait = nullptr,
                              std::optional<Deadline> deadline = std::nullopt);

  bool held() const { return file_.IsOpen(); }
  // Gives the lock up early, for the next waiting instance.
  void Release();
  // Keeps the lock across exec: returns the descriptor that holds it, to be
  // named to the new program, or -1 when none is held.
  int KeepAcrossExec() const;

 private:
  explicit InstanceLock(platform::PosixFile file) : file_(std::move(file)) {}
  platform::PosixFile file_;
};

// The lock file's path in the session's folder, or empty when that is not
// usable.
std::string InstanceLockPath();

}  // namespace quelbix
