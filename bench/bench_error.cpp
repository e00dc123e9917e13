// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/bench_error.h"

#include <cerrno>

#include "platform/error_text.h"
#include "platform/stop_signals.h"

namespace quelbix::bench {

void Fail(const std::string& what) { throw BenchError(what); }

// An errnum of 0 means the current errno, so nothing may overwrite it before the call.
void FailErrno(const std::string& what, int errnum) {
  Fail(what + ": " + platform::ErrorText(errnum != 0 ? errnum : errno));
}

// Zero means no signal came; SIGINT (2) is thrown and ends main with 130.
void CheckStop() {
  if (const int signal_number = platform::StopSignals::Request().signal_number) throw BenchStopped(signal_number);
}

}  // namespace quelbix::bench
