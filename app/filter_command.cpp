// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/filter_command.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "app/exit_status.h"
#include "app/messages.h"
#include "platform/error_text.h"
#include "platform/stop_signals.h"
#include "strip/strip_stream.h"

namespace quelbix {

int RunFilter(const CharTable& table, const KernelInfo& kernel, bool utf8, bool verbose) {
  const StreamReport report = utf8 ? StripUtf8Stream(STDIN_FILENO, STDOUT_FILENO, table, kernel.utf8_strip)
                                   : StripStream(STDIN_FILENO, STDOUT_FILENO, table, kernel.strip);
  // main ignores SIGPIPE, so a reader that left shows up here as an EPIPE error. Testing it ahead
  // of failed_call keeps it from being reported as an ordinary write error.
  if (report.error == EPIPE) platform::DieOfSignal(SIGPIPE);
  if (report.failed_call != nullptr) {
    // Going through std::string compares the text of failed_call, not two pointers.
    const char* what = report.failed_call == std::string("read") ? "standard input" : "standard output";
    Say(std::string("cannot ") + report.failed_call + " " + what + ": " + platform::ErrorText(report.error));
    return kExitFailure;
  }
  // The dropped count is a difference: 1000 bytes read and 990 written give "dropped 10 of 1000
  // bytes".
  if (verbose)
    Say("'-': dropped " + std::to_string(report.read_bytes - report.written_bytes) + " of " +
        std::to_string(report.read_bytes) + " bytes");
  return kExitOk;
}

}  // namespace quelbix
