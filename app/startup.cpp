// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/startup.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/editor_launch.h"
#include "app/exit_status.h"
#include "app/instance_lock.h"
#include "app/process_file.h"
#include "filter/char_table.h"
#include "filter/file_error.h"
#include "filter/settings_file.h"
#include "filter/strip_dispatch.h"
#include "platform/error_text.h"
#include "platform/stop_signals.h"

namespace quelbix {

namespace {

// Like coreutils: output that cannot be written is an error, not a success.
int PrintAndExit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "quelbix: write error: %s\n", platform::ErrorText(errno).c_str());
    return kExitFailure;
  }
  return kExitOk;
}

int UsageError(const CommandLine& line) {
  std::fputs(UsageErrorText(line.unknown_option).c_str(), stderr);
  return kExitUsage;
}

// A kernel forced through QUELBIX_KERNEL that this build or CPU lacks stops
// the strip before it takes the lock or opens any file.
bool ForcedKernelUsable(const std::optional<std::string>& file) {
  if (!file) return true;
  const KernelChoice& choice = KernelFromEnvironment();
  if (choice.kernel) return true;
  std::fprintf(stderr, "quelbix: %s\n", choice.error.c_str());
  std::fprintf(stderr, "quelbix: \"%s\" was not stripped\n", file->c_str());
  return false;
}

// Without the lock the run goes on, unserialised, rather than not at all.
InstanceLock TakeInstanceLock() {
  InstanceLock::Notes notes;
  InstanceLock lock = InstanceLock::Acquire(&notes);
  if (!notes.warning.empty()) std::fprintf(stderr, "quelbix: warning: %s\n", notes.warning.c_str());
  if (!lock.held())
    std::fprintf(stderr, "quelbix: warning: cannot take the instance lock (%s); going on without it\n",
                 notes.problem.c_str());
  return lock;
}

// The table cannot be trusted: a strip would use a set that was never saved.
int SettingsUnreadable(const CommandLine& line, InstanceLock& lock, const FileError& error) {
  lock.Release();
  if (line.file) {
    std::fprintf(stderr, "%s\n", error.what());
    std::fprintf(stderr, "quelbix: \"%s\" was not stripped\n", line.file->c_str());
    return kExitFailure;
  }
  // The editor loads the table again and shows the error in its box.
  if (!DisplayAvailable()) std::fprintf(stderr, "%s\n", error.what());
  return ShowEditor(lock, std::nullopt, kExitFailure);
}

// A run stopped by a signal ends by it, so the shell around it stops too.
int EndRun(const RunDecision& decision) {
  if (decision.stop_signal != 0) {
    std::fflush(stderr);
    platform::DieOfSignal(decision.stop_signal);
  }
  return decision.exit_status;
}

}  // namespace

int RunQuelbix(int argc, const char* const* argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.request) {
    case CommandLine::Request::kHelp:
      return PrintAndExit(HelpText());
    case CommandLine::Request::kVersion:
      return PrintAndExit(VersionText());
    case CommandLine::Request::kUsageError:
      return UsageError(line);
    case CommandLine::Request::kRun:
      break;
  }
  if (!ForcedKernelUsable(line.file)) return kExitFailure;

  // Held until the process ends, or by the editor that replaces it.
  InstanceLock lock = TakeInstanceLock();
  CharTable table;
  try {
    table = LoadSettings();
  } catch (const FileError& error) {
    return SettingsUnreadable(line, lock, error);
  }

  const RunDecision decision = ProcessFile(line.file, table, lock);
  if (decision.show_editor) return ShowEditor(lock, decision.editor_message, decision.exit_status);
  return EndRun(decision);
}

}  // namespace quelbix
