// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The signals that ask a running strip to stop, turned into a request it
// honours at a safe point.
#pragma once

#include <atomic>
#include <csignal>
#include <span>

namespace quelbix::platform {

// Every signal that another process or the terminal can send and whose
// default is to end the process: the classic ones, SIGSTKFLT and the
// real-time range.
std::span<const int> StopSignalNumbers();

// The fault signals (SEGV, BUS, FPE, ILL, TRAP, SYS, ABRT). Sent by another
// process (kill, sigqueue, tgkill; systemd's watchdog sends SIGABRT) they
// are stop requests like the others; raised by a real fault or by our own
// abort they keep their default: a core, no repair.
std::span<const int> FaultSignalNumbers();

// What the signals have asked so far. Written only by the signal handler;
// atomic, since a strip's reader thread looks at it too.
struct StopRequest {
  std::atomic<int> signal_number = 0;  // the first stop signal, 0 until then
  std::atomic<int> count = 0;          // how many have come

  bool Requested() const { return signal_number != 0; }
  // A second signal: the user wants out now, not a tidy finish.
  bool Urgent() const { return count >= 2; }
};

// While alive, the stop signals are recorded (signals 32 and 33, which the C
// library keeps for itself and will not let a handler take, are held
// blocked instead, and a pending one counts as a request once
// NoteHeldStopSignals has seen it) instead of ending the process,
// and SIGXFSZ is ignored so that a write past the file-size limit fails with
// EFBIG instead of killing the process mid-write. A SIGPIPE that our own
// write to a closed pipe raised is no request: the write fails with EPIPE.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  static const StopRequest& Request();
  // For tests: forget earlier requests.
  static void Clear();
};

// Looks for a held signal 32 or 33 that is pending and records it as a stop
// request like SIGTERM. Called at each safe point of a strip.
void NoteHeldStopSignals();

// The number of stop signals that have come so far (0 while no StopSignals
// is alive). A call that waits gives up once it has grown.
int StopSignalCount();

// Ends the process by signal_number with its default action, so that the
// shell or xargs that started it sees the signal and stops too.
[[noreturn]] void DieOfSignal(int signal_number);

}  // namespace quelbix::platform
