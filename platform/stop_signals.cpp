#include "platform/stop_signals.h"

namespace quelbix::platform {

namespace {

StopFlag stop_requested = 0;
constexpr int kStopSignals[3] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RecordStop(int signal_number) { stop_requested = signal_number; }

}  // namespace

StopSignals::StopSignals() {
  struct sigaction action {};
  action.sa_handler = RecordStop;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &previous_[i], nullptr);
}

const StopFlag& StopSignals::Flag() { return stop_requested; }

void StopSignals::Clear() { stop_requested = 0; }

}  // namespace quelbix::platform
