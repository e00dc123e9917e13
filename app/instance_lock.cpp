// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/error_text.h"
#include "platform/xdg_dirs.h"

namespace quelbix {

namespace {

constexpr const char* kLockName = "/TovraniMutex";

// The lock file in the session's folder, with what choosing it met.
struct LockPlace {
  std::string path;  // empty: no usable folder
  std::string warning;
  std::string problem;
};

LockPlace SessionLockPlace() {
  const platform::RuntimeFolder folder = platform::SessionRuntimeFolder();
  return {folder.path.empty() ? std::string() : folder.path + kLockName, folder.warning, folder.problem};
}

// Opens and locks the file at path; on failure the file is closed and
// problem says why.
platform::PosixFile LockAt(const std::string& path, const platform::LockWait& wait, std::string& problem,
                           bool& timed_out) {
  // O_NOFOLLOW: a link planted in place of the lock file is refused.
  platform::PosixFile file = platform::PosixFile::Open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY, 0600);
  if (!file.IsOpen()) {
    problem = path + ": " + platform::ErrorText(errno);
    return file;
  }
  if (const int error = file.LockExclusive(wait)) {
    timed_out = error == ETIMEDOUT;
    problem = path + ": " + platform::ErrorText(error);
    file.Close();
  }
  return file;
}

}  // namespace

std::string InstanceLockPath() { return SessionLockPlace().path; }

InstanceLock InstanceLock::Acquire(Notes* notes, LongWaitNotice on_long_wait, std::optional<Deadline> deadline) {
  platform::LockWait wait;
  wait.deadline = deadline;
  if (on_long_wait != nullptr) wait.on_long_wait = on_long_wait;
  const LockPlace session = SessionLockPlace();
  if (!session.warning.empty()) notes->warnings.push_back(session.warning);
  std::string problem = session.problem;
  if (!session.path.empty()) {
    platform::PosixFile file = LockAt(session.path, wait, problem, notes->timed_out);
    if (file.IsOpen()) return InstanceLock(std::move(file));
    // Another instance holds it: a lock elsewhere would not hold that one off.
    if (notes->timed_out) return {};
  }
  // A lock that others could plant in the shared folder is worse than one
  // that serialises only this user's instances: no one else can plant it.
  const platform::RuntimeFolder home = platform::HomeLockFolder();
  std::string home_problem = home.problem;
  if (!home.path.empty()) {
    platform::PosixFile file = LockAt(home.path + kLockName, wait, home_problem, notes->timed_out);
    if (file.IsOpen()) {
      notes->warnings.push_back("cannot take the instance lock in the session's folder (" + problem +
                                "); taking it in " + home.path + " instead");
      return InstanceLock(std::move(file));
    }
  }
  if (notes->timed_out) return {};
  notes->problem = problem + "; " + home_problem;
  return {};
}

void InstanceLock::Release() {
  if (held()) ::flock(file_.Fd(), LOCK_UN);
  file_.Close();
}

int InstanceLock::KeepAcrossExec() const {
  if (!held()) return -1;
  ::fcntl(file_.Fd(), F_SETFD, 0);
  return file_.Fd();
}

}  // namespace quelbix
