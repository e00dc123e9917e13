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

int LockExclusive(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

}  // namespace

std::string InstanceLockPath() {
  const std::string folder = platform::SessionRuntimeFolder().path;
  return folder.empty() ? std::string() : folder + kLockName;
}

InstanceLock InstanceLock::Acquire(Notes* notes) {
  const platform::RuntimeFolder folder = platform::SessionRuntimeFolder();
  notes->warning = folder.warning;
  if (folder.path.empty()) {
    notes->problem = folder.problem;
    return {};
  }
  const std::string path = folder.path + kLockName;
  // O_NOFOLLOW: a link planted in place of the lock file is refused.
  platform::PosixFile file =
      platform::PosixFile::Open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY, 0600);
  if (!file.IsOpen()) {
    notes->problem = path + ": " + platform::ErrorText(errno);
    return {};
  }
  if (const int error = LockExclusive(file.Fd())) {
    notes->problem = path + ": " + platform::ErrorText(error);
    return {};
  }
  return InstanceLock(std::move(file));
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
