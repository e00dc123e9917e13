// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/thread_signals.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace quelbix::platform {

namespace {

constexpr int kWakeUpSignal = SIGURG;

void DoNothing(int) {}

}  // namespace

AllSignalsBlocked::AllSignalsBlocked() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before_);
}

AllSignalsBlocked::~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

WakeUpSignal::WakeUpSignal() {
  struct sigaction action {};
  action.sa_handler = DoNothing;
  // No SA_RESTART: the waiting call ends.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  sigaction(kWakeUpSignal, &action, &before_);
}

WakeUpSignal::~WakeUpSignal() { sigaction(kWakeUpSignal, &before_, nullptr); }

void BlockAllSignalsButWakeUp() {
  // The kernel's signal set: one bit per signal 1..64.
  const std::uint64_t all_but_wake_up = ~(std::uint64_t{1} << (kWakeUpSignal - 1));
  ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &all_but_wake_up, nullptr, sizeof(all_but_wake_up));
}

void WakeUp(pthread_t thread) { pthread_kill(thread, kWakeUpSignal); }

}  // namespace quelbix::platform
