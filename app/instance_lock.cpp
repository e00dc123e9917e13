// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>

#include <cerrno>
#include <chrono>

#include "platform/error_text.h"
#include "platform/xdg_dirs.h"

namespace quelbix {

namespace {

constexpr const char* kLockName = "/TovraniMutex";
constexpr auto kLongWait = std::chrono::seconds(1);

int LockBlocking(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// With a notice to give, tries without blocking for a second first, so that
// the notice comes while the wait goes on.
int LockExclusive(int fd, InstanceLock::LongWaitNotice on_long_wait) {
  if (on_long_wait == nullptr) return LockBlocking(fd);
  const auto deadline = std::chrono::steady_clock::now() + kLongWait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    const struct timespec pause {0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
  on_long_wait();
  return LockBlocking(fd);
}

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
platform::PosixFile LockAt(const std::string& path, InstanceLock::LongWaitNotice on_long_wait,
                           std::string& problem) {
  // O_NOFOLLOW: a link planted in place of the lock file is refused.
  platform::PosixFile file =
      platform::PosixFile::Open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY, 0600);
  if (!file.IsOpen()) {
    problem = path + ": " + platform::ErrorText(errno);
    return file;
  }
  if (const int error = LockExclusive(file.Fd(), on_long_wait)) {
    problem = path + ": " + platform::ErrorText(error);
    file.Close();
  }
  return file;
}

}  // namespace

std::string InstanceLockPath() { return SessionLockPlace().path; }

InstanceLock InstanceLock::Acquire(Notes* notes, LongWaitNotice on_long_wait) {
  const LockPlace session = SessionLockPlace();
  if (!session.warning.empty()) notes->warnings.push_back(session.warning);
  std::string problem = session.problem;
  if (!session.path.empty()) {
    platform::PosixFile file = LockAt(session.path, on_long_wait, problem);
    if (file.IsOpen()) return InstanceLock(std::move(file));
  }
  // A lock that others could plant in the shared folder is worse than one
  // that serialises only this user's instances: no one else can plant it.
  const platform::RuntimeFolder home = platform::HomeLockFolder();
  std::string home_problem = home.problem;
  if (!home.path.empty()) {
    platform::PosixFile file = LockAt(home.path + kLockName, on_long_wait, home_problem);
    if (file.IsOpen()) {
      notes->warnings.push_back("cannot take the instance lock in the session's folder (" + problem +
                                "); taking it in " + home.path + " instead");
      return InstanceLock(std::move(file));
    }
  }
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
