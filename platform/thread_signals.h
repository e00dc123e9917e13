// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Signal masks for a helper thread, so that every signal meant for the
// process reaches its main thread, and a way to wake the helper from a
// call that waits.
#pragma once

#include <pthread.h>

#include <csignal>

#include "platform/kernel_signal_set.h"

namespace quelbix::platform {

// Blocks every signal in the calling thread while alive, then puts back the
// mask it found, with the kernel's own call both times: the C library's
// would open signals 32 and 33, which the strip keeps blocked. A thread
// started meanwhile begins with every signal blocked but those two.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked();
  ~AllSignalsBlocked();
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  KernelSignalSet before_ = 0;
};

// While alive, the wake-up signal (SIGURG, which is otherwise ignored) has a
// handler that does nothing, so that, sent to a thread, it ends a call the
// thread waits in with EINTR.
class WakeUpSignal {
 public:
  WakeUpSignal();
  ~WakeUpSignal();
  WakeUpSignal(const WakeUpSignal&) = delete;
  WakeUpSignal& operator=(const WakeUpSignal&) = delete;

 private:
  struct sigaction before_;
};

// Blocks every signal but the wake-up signal in the calling thread for
// good, signals 32 and 33 included, with the kernel's own call: the first
// thing a helper thread does, since the C library starts threads with
// those two open.
void BlockAllSignalsButWakeUp();

// Sends the wake-up signal to thread.
void WakeUp(pthread_t thread);

}  // namespace quelbix::platform
