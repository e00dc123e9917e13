// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/thread_signals.h"

#include "platform/kernel_signal_set.h"

namespace quelbix::platform {

namespace {

// Keeps signals off helper threads and gets such a thread out of a waiting call: SIGURG runs a
// handler that does nothing, and that alone makes the call fail with EINTR.
constexpr int kWakeUpSignal = SIGURG;

void DoNothing(int) {}

}  // namespace

AllSignalsBlocked::AllSignalsBlocked() { SetKernelSignalMask(SIG_BLOCK, kAllKernelSignals, &before_); }

AllSignalsBlocked::~AllSignalsBlocked() { SetKernelSignalMask(SIG_SETMASK, before_); }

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
  // SIG_SETMASK replaces the whole mask, so the wake-up signal is opened even if the thread
  // inherited it blocked.
  SetKernelSignalMask(SIG_SETMASK, kAllKernelSignals & ~KernelSignalBit(kWakeUpSignal));
}

void WakeUp(pthread_t thread) { pthread_kill(thread, kWakeUpSignal); }

}  // namespace quelbix::platform
