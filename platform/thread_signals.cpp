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

using KernelSignalSet = std::uint64_t;

void SetMask(int how, KernelSignalSet set, KernelSignalSet* before) {
  ::syscall(SYS_rt_sigprocmask, how, &set, before, sizeof(set));
}

}  // namespace

AllSignalsBlocked::AllSignalsBlocked() { SetMask(SIG_BLOCK, ~KernelSignalSet{0}, &before_); }

AllSignalsBlocked::~AllSignalsBlocked() { SetMask(SIG_SETMASK, before_, nullptr); }

WakeUpSignal::WakeUpSignal() {
  struct sigaction action {};
  action.sa_handler = DoNothing;
  // No SA_RESTART: the waiting call ends.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  sigaction(kWakeUpSignal, &action, &before_);
}

WakeUpSignal::~WakeUpSignal() { sigaction(kWakeUpSignal, &before_, nullptr); }

void BlockAllSignalsButWakeUp() { SetMask(SIG_SETMASK, ~(KernelSignalSet{1} << (kWakeUpSignal - 1)), nullptr); }

void WakeUp(pthread_t thread) { pthread_kill(thread, kWakeUpSignal); }

}  // namespace quelbix::platform
