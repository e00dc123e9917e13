// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/strip_command.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>

#include "app/editor_launch.h"
#include "app/exit_status.h"
#include "app/progress_line.h"
#include "settings/char_table.h"
#include "filter/strip_file.h"
#include "platform/quoted_name.h"
#include "platform/stop_signals.h"

namespace quelbix {

namespace {

// Without a display the line already printed is the whole report.
RunDecision EditorAfter(const char* message) {
  if (!DisplayAvailable()) return {.exit_status = kExitFailure, .show_editor = false, .editor_message = std::nullopt, .stop_signal = 0};
  return {.exit_status = kExitFailure, .show_editor = true, .editor_message = message, .stop_signal = 0};
}

void WarnOfLongRepair(const std::string& file, std::uint64_t bytes_to_move) {
  std::fprintf(stderr,
               "quelbix: stopping: moving the %llu bytes left in %s down to close the gap; "
               "press Ctrl-C again to stop at once\n",
               static_cast<unsigned long long>(bytes_to_move), platform::QuoteName(file).c_str());
}

RunDecision Strip(const std::string& file, const CharTable& table, const StripRequest& how) {
  const platform::StopSignals stop_signals;
  const platform::StopRequest& stop = platform::StopSignals::Request();
  std::optional<ProgressLine> progress;
  if (how.show_progress) progress.emplace(platform::QuoteName(file), stderr, ::isatty(STDERR_FILENO) == 1);
  StripOptions options(how.kernel);
  options.stop = &stop;
  options.on_long_repair = [&file, &progress](std::uint64_t bytes) {
    if (progress) progress->Clear();
    WarnOfLongRepair(file, bytes);
  };
  if (progress)
    options.on_progress = [&progress](std::uint64_t done, std::uint64_t total) { progress->Update(done, total); };
  const StripOutcome outcome = StripFile(file.c_str(), table, options);
  progress.reset();
  switch (outcome.status) {
    case StripStatus::kStripped:
      // The signal came after the last block: the work is done, but whoever
      // sent it still wants the run, and the script around it, to end.
      if (stop.Requested())
        std::fprintf(stderr, "quelbix: %s was stripped completely before signal %d stopped the run\n",
                     platform::QuoteName(file).c_str(), static_cast<int>(stop.signal_number));
      return {.exit_status = kExitOk, .show_editor = false, .editor_message = std::nullopt,
              .stop_signal = stop.signal_number};
    case StripStatus::kCannotOpen:
      std::fprintf(stderr, "quelbix: cannot open %s: %s\n", platform::QuoteName(file).c_str(),
                   outcome.message.c_str());
      return EditorAfter(kCannotOpenSourceFile);
    case StripStatus::kInterrupted:
    case StripStatus::kFailed:
      break;
  }
  std::fprintf(stderr, "quelbix: %s\n", outcome.message.c_str());
  return {.exit_status = kExitFailure, .show_editor = false, .editor_message = std::nullopt,
          .stop_signal = stop.signal_number};
}

}  // namespace

RunDecision ProcessFile(const std::string& file, const CharTable& table, const StripRequest& how) {
  try {
    return Strip(file, table, how);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quelbix: %s\n", error.what());
    return EditorAfter(kExceptionDuringProcessing);
  }
}

}  // namespace quelbix
