#include "app/process_file.h"

#include <cstdint>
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

void WarnOfLongRepair(const std::string& file, std::uint64_t bytes_to_move) {
  std::fprintf(stderr,
               "quelbix: stopping: moving the %llu bytes left in \"%s\" down to close the gap; "
               "press Ctrl-C again to stop at once\n",
               static_cast<unsigned long long>(bytes_to_move), file.c_str());
}

RunDecision Strip(const std::string& file, const CharTable& table, const MutexHandle& mutex_handle) {
  const platform::StopSignals stop_signals;
  const platform::StopRequest& stop = platform::StopSignals::Request();
  StripOptions options;
  options.stop = &stop;
  options.on_long_repair = [&file](std::uint64_t bytes) { WarnOfLongRepair(file, bytes); };
  const StripOutcome outcome = StripFile(file.c_str(), table, options);
  switch (outcome.status) {
    case StripStatus::kStripped:
      // The signal came after the last block: the work is done, but whoever
      // sent it still wants the run, and the script around it, to end.
      if (stop.Requested())
        std::fprintf(stderr, "quelbix: \"%s\" was stripped completely before signal %d stopped the run\n",
                     file.c_str(), static_cast<int>(stop.signal_number));
      return {kExitOk, {}, stop.signal_number};
    case StripStatus::kCannotOpen:
      std::fprintf(stderr, "quelbix: cannot open \"%s\": %s\n", file.c_str(),
                   outcome.message.c_str());
      return EditorAfter(kCannotOpenSourceFile, mutex_handle.fd);
    case StripStatus::kInterrupted:
    case StripStatus::kFailed:
      break;
  }
  std::fprintf(stderr, "quelbix: %s\n", outcome.message.c_str());
  return {kExitFailure, {}, stop.signal_number};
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
    return EditorAfter(kExceptionDuringProcessing, -1);
  }
}

}  // namespace quelbix
