// SIGINT, SIGTERM and SIGHUP turned into a request to stop at a safe point.
#pragma once

#include <csignal>

namespace quelbix::platform {

// Set to the number of the signal that asked to stop; 0 until then.
using StopFlag = volatile std::sig_atomic_t;

// While alive, the three signals set the flag instead of ending the process.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  static const StopFlag& Flag();
  // For tests: forget an earlier request.
  static void Clear();

 private:
  struct sigaction previous_[3];
};

}  // namespace quelbix::platform
