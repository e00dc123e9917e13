// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/strip_command.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "app/exit_status.h"
#include "app/messages.h"
#include "app/progress_line.h"
#include "platform/quoted_name.h"
#include "platform/stop_signals.h"
#include "settings/char_table.h"
#include "strip/strip_file.h"

namespace quelbix {

namespace {

// What became of one file, for the run's exit status.
enum class FileResult { kStripped, kFailed, kLockTimedOut, kCannotOpen };

void WarnOfLongRepair(const std::string& file, std::uint64_t bytes_to_move) {
  Say("stopping: moving the " + std::to_string(bytes_to_move) + " bytes left in " + platform::QuoteName(file) +
      " down to close the gap; press Ctrl-C again to stop at once");
}

void SayWhoseLockIsWaitedFor(const std::string& file) {
  Say("waiting for another program to let go of " + platform::QuoteName(file));
}

// -v: on stdout, so that a script can keep it apart from the errors.
void PrintCounts(const std::string& name, const StripOutcome& outcome) {
  std::printf("%s: dropped %" PRIu64 " of %" PRIu64 " bytes\n", name.c_str(),
              outcome.original_bytes - outcome.kept_bytes, outcome.original_bytes);
  // As each file ends, also on a pipe, where stdout is fully buffered: a
  // reader sees each line when its file is done, not when the run is. A
  // write error stays in the stream for the check at the end.
  std::fflush(stdout);
}

// place: "" for the only file, else "file K of N".
FileResult StripOne(const std::string& file, const std::string& place, const CharTable& table, const StripRequest& how,
                    const platform::StopRequest& stop) {
  const std::string name = platform::QuoteName(file);
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  std::optional<ProgressLine> progress;
  if (how.show_progress) progress.emplace(name, place, stderr, terminal);
  StripOptions options(how.kernel);
  options.read_ahead = how.read_ahead;
  options.utf8 = how.utf8;
  options.stop = &stop;
  options.lock_wait = how.lock_wait;
  if (terminal) options.on_long_lock_wait = [&file] { SayWhoseLockIsWaitedFor(file); };
  options.on_long_repair = [&file, &progress](std::uint64_t bytes) {
    if (progress) progress->Clear();
    WarnOfLongRepair(file, bytes);
  };
  if (progress)
    options.on_progress = [&progress](std::uint64_t done, std::uint64_t total) { progress->Update(done, total); };
  const StripOutcome outcome = StripFile(file.c_str(), table, options);
  if (progress && outcome.status == StripStatus::kStripped) progress->Finish(outcome.original_bytes);
  progress.reset();
  if (outcome.finished_interrupted && outcome.appended_bytes > 0)
    Say(name + ": finished an interrupted strip; the " + std::to_string(outcome.appended_bytes) +
        " bytes appended to it since follow its result, stripped with the set in force");
  else if (outcome.finished_interrupted)
    Say(name + ": finished an interrupted strip");
  switch (outcome.status) {
    case StripStatus::kStripped:
      if (how.verbose) PrintCounts(name, outcome);
      // The signal came after the last block: the work is done, but whoever
      // sent it still wants the run, and the script around it, to end.
      if (stop.Requested())
        Say(name + " was stripped completely before signal " + std::to_string(stop.signal_number) + " stopped the run");
      return FileResult::kStripped;
    case StripStatus::kCannotOpen: Say("cannot open " + name + ": " + outcome.message); return FileResult::kCannotOpen;
    case StripStatus::kLockTimedOut: Say(outcome.message); return FileResult::kLockTimedOut;
    case StripStatus::kInterrupted:
    case StripStatus::kFailed: break;
  }
  Say(outcome.message);
  return FileResult::kFailed;
}

RunDecision Ended(int exit_status, int stop_signal) {
  return {.exit_status = exit_status, .show_editor = false, .editor_message = std::nullopt, .stop_signal = stop_signal};
}

// Only where the run may hand over to the editor; otherwise the line already
// printed is the whole report.
RunDecision EditorAfter(const char* message, const StripRequest& how) {
  if (!how.may_show_editor) return Ended(kExitFailure, 0);
  return {.exit_status = kExitFailure, .show_editor = true, .editor_message = message, .stop_signal = 0};
}

}  // namespace

RunDecision ProcessFiles(const std::vector<std::string>& files, const CharTable& table, const StripRequest& how) {
  try {
    const platform::StopSignals stop_signals;
    const platform::StopRequest& stop = platform::StopSignals::Request();
    bool failed = false;
    bool timed_out = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string& file = files[i];
      const std::string place =
          files.size() == 1 ? std::string() : "file " + std::to_string(i + 1) + " of " + std::to_string(files.size());
      const FileResult result = StripOne(file, place, table, how, stop);
      if (result == FileResult::kCannotOpen && files.size() == 1) return EditorAfter(kCannotOpenSourceFile, how);
      failed = failed || result == FileResult::kFailed || result == FileResult::kCannotOpen;
      timed_out = timed_out || result == FileResult::kLockTimedOut;
      if (stop.Requested()) break;
    }
    const int status = failed ? kExitFailure : timed_out ? kExitTempFail : kExitOk;
    return Ended(status, stop.signal_number);
  } catch (const std::exception& error) {
    Say(error.what());
    return EditorAfter(kExceptionDuringProcessing, how);
  }
}

}  // namespace quelbix
