/*
 * Turns one run into an exit status and, where the editor is to follow, a request for it. With a
 * file name the strip runs and its outcome picks the status; of those outcomes only a failed open
 * asks for the editor too. Without a name the request carries just the lock's descriptor. An
 * exception on either path gives the lock up before the editor is asked for.
 */
#include "app/process_file.h"

#include <cstdio>
#include <exception>

#include "app/exit_status.h"
#include "filter/char_table.h"
#include "filter/strip_file.h"
#include "platform/stop_signals.h"

namespace quelbix {

namespace {

RunDecision EditorAfter(const char* message, int lock_fd) {
  EditorRequest request;
  request.lock_fd = lock_fd;
  request.messages.emplace_back(message);
  request.exit_status = kExitFailure;
  return {kExitFailure, request};
}

RunDecision Strip(const std::string& file, const CharTable& table, const MutexHandle& mutex_handle) {
  // Lives until Strip returns, so it spans the whole StripFile call, which polls through the
  // flag's address.
  const platform::StopSignals stop_signals;
  StripOptions options;
  options.stop = &platform::StopSignals::Flag();
  const StripOutcome outcome = StripFile(file.c_str(), table, options);
  switch (outcome.status) {
    case StripStatus::kStripped:
      return {kExitOk, {}};
    case StripStatus::kCannotOpen:
      std::fprintf(stderr, "quelbix: cannot open \"%s\": %s\n", file.c_str(),
                   outcome.message.c_str());
      return EditorAfter(kCannotOpenSourceFile, mutex_handle.fd);
    case StripStatus::kInterrupted:
      std::fprintf(stderr, "quelbix: %s\n", outcome.message.c_str());
      return {kExitSignalBase + outcome.signal_number, {}};
    case StripStatus::kFailed:
      break;
  }
  std::fprintf(stderr, "quelbix: %s\n", outcome.message.c_str());
  return {kExitFailure, {}};
}

}  // namespace

RunDecision ProcessFile(const std::optional<std::string>& file, const CharTable& table,
                        MutexHandle& mutex_handle) {
  try {
    if (file) return Strip(*file, table, mutex_handle);
    EditorRequest request;
    request.lock_fd = mutex_handle.fd;
    return {kExitOk, request};
  } catch (const std::exception& error) {
    ReleaseRunMutex(mutex_handle);
    mutex_handle = {};
    std::fprintf(stderr, "quelbix: %s\n", error.what());
    // With -1 the editor has no lock to hold: it touches only descriptors from 0 up.
    return EditorAfter(kExceptionDuringProcessing, -1);
  }
}

}  // namespace quelbix
