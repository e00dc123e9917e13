// "TovraniMutex": one instance of the session at a time, as an flock-ed file
// in the session's runtime folder. The kernel drops the lock when its holder
// ends, however it ends.
#pragma once

#include <string>

namespace quelbix {

// The open lock file; null (-1) when there is none. Forgetting a handle keeps
// the lock: it goes only with ReleaseRunMutex or the end of the process.
struct MutexHandle {
  int fd = -1;
  explicit operator bool() const { return fd >= 0; }
};

// The lock file's path, or empty when no runtime folder is usable.
std::string RunMutexPath();

struct CreatedMutex {
  MutexHandle handle;
  bool already_exists = false;  // another process holds it
  int error = 0;                // why there is no handle
  std::string problem;          // the same, when no errno says it
  std::string warning;          // a runtime folder passed over
};

// Opens (creating if need be) the lock file and takes the lock if it is free.
CreatedMutex CreateRunMutex();

// Blocks without time-out until the lock is ours.
void WaitForRunMutex(MutexHandle handle);

void ReleaseRunMutex(MutexHandle handle);

}  // namespace quelbix
