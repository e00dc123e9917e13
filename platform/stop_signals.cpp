// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/stop_signals.h"

#include <unistd.h>

#include <array>

namespace quelbix::platform {

namespace {

constexpr std::array kStopSignals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1,
                                     SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU,
                                     SIGPIPE, SIGIO,     SIGPWR};

StopRequest stop_request;

extern "C" void RecordStop(int signal_number) {
  if (stop_request.signal_number == 0) stop_request.signal_number = signal_number;
  stop_request.count = stop_request.count + 1;
}

}  // namespace

std::span<const int> StopSignalNumbers() { return kStopSignals; }

StopSignals::StopSignals() {
  static_assert(kStopSignals.size() <= std::size(decltype(previous_){}));
  struct sigaction action {};
  action.sa_handler = RecordStop;
  // Every stop signal is held off while the handler runs, so the count stays exact.
  sigemptyset(&action.sa_mask);
  for (int signal_number : kStopSignals) sigaddset(&action.sa_mask, signal_number);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    sigaction(kStopSignals[i], &action, &previous_[i]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previous_xfsz_);
}

StopSignals::~StopSignals() {
  sigaction(SIGXFSZ, &previous_xfsz_, nullptr);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    sigaction(kStopSignals[i], &previous_[i], nullptr);
}

const StopRequest& StopSignals::Request() { return stop_request; }

void StopSignals::Clear() {
  stop_request.signal_number = 0;
  stop_request.count = 0;
}

void DieOfSignal(int signal_number) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal_number);
  // Only a signal whose default is to go on gets here.
  ::_exit(128 + signal_number);
}

}  // namespace quelbix::platform
