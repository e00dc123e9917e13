/*
 * Uses flock on a file in the session's runtime folder as a lock between processes. CreateRunMutex
 * tries it without blocking; if another process holds it, the handle still comes back open, and
 * WaitForRunMutex blocks on that same descriptor.
 */
#include "app/run_mutex.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/posix_file.h"
#include "platform/xdg_dirs.h"

namespace quelbix {

namespace {

constexpr const char* kLockName = "/TovraniMutex";

}  // namespace

std::string RunMutexPath() {
  const std::string folder = platform::SessionRuntimeFolder().path;
  return folder.empty() ? std::string() : folder + kLockName;
}

CreatedMutex CreateRunMutex() {
  CreatedMutex created;
  const platform::RuntimeFolder folder = platform::SessionRuntimeFolder();
  created.warning = folder.warning;
  if (folder.path.empty()) {
    created.problem = folder.problem;
    return created;
  }
  const std::string path = folder.path + kLockName;
  platform::PosixFile file =
      platform::PosixFile::Open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY, 0600);
  if (!file.IsOpen()) {
    created.error = errno;
    return created;
  }
  int result;
  // A signal can interrupt the call with EINTR, which says nothing about the lock, so it is tried
  // again.
  do {
    result = ::flock(file.Fd(), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno != EWOULDBLOCK) {
    created.error = errno;
    return created;
  }
  // Only EWOULDBLOCK gets here with a non-zero result: held elsewhere, not an error.
  created.already_exists = result != 0;
  // The descriptor must outlive file, since closing it would drop the lock.
  created.handle.fd = file.Release();
  return created;
}

void WaitForRunMutex(MutexHandle handle) {
  if (!handle) return;
  while (::flock(handle.fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

void ReleaseRunMutex(MutexHandle handle) {
  if (handle) ::flock(handle.fd, LOCK_UN);
}

}  // namespace quelbix
