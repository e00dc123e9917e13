// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// "TovraniMutex": one instance of the session at a time, as an flock-ed file
// in the session's runtime folder. The kernel drops the lock when its holder
// ends, however it ends, and it survives an exec that is told to keep it.
#pragma once

#include <string>

#include "platform/posix_file.h"

namespace quelbix {

class InstanceLock {
 public:
  // What taking the lock met on the way.
  struct Notes {
    std::string warning;  // a runtime folder passed over
    std::string problem;  // why there is no lock, if there is none
  };

  // Not held.
  InstanceLock() = default;

  // Opens (creating if need be) the lock file and waits, without time-out,
  // until the lock is ours. Without a usable runtime folder or lock file the
  // result holds nothing, and notes->problem says why.
  static InstanceLock Acquire(Notes* notes);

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

// The lock file's path, or empty when no runtime folder is usable.
std::string InstanceLockPath();

}  // namespace quelbix
