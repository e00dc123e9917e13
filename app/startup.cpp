// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/startup.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/check_command.h"
#include "app/command_line.h"
#include "app/editor_launch.h"
#include "app/exit_status.h"
#include "app/instance_lock.h"
#include "app/instance_start.h"
#include "app/run_kernel.h"
#include "app/strip_command.h"
#include "app/set_commands.h"
#include "settings/char_table.h"
#include "settings/file_error.h"
#include "settings/settings_file.h"
#include "platform/error_text.h"
#include "platform/quoted_name.h"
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

void NotStripped(const std::string& file) {
  std::fprintf(stderr, "quelbix: %s was not stripped\n", platform::QuoteName(file).c_str());
}

// The table cannot be trusted: a strip would use a set that was never saved.
// The lock stays held, also by the editor that shows the error in its box.
int SettingsUnreadable(const CommandLine& line, const InstanceLock& lock, const FileError& error) {
  std::fprintf(stderr, "quelbix: %s\n", error.what());
  if (line.file) {
    NotStripped(*line.file);
    return kExitFailure;
  }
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

// quelbix FILE, or quelbix alone.
int StripOrEdit(const CommandLine& line) {
  // A kernel this build or CPU lacks stops the strip before it takes the
  // lock or opens any file.
  const KernelInfo* kernel = line.file ? KernelOfRun() : nullptr;
  if (line.file && kernel == nullptr) return kExitFailure;
  // Held until the process ends, or by the editor that replaces it.
  const InstanceLock lock = StartInstance();
  CharTable table;
  try {
    table = LoadSettings();
  } catch (const FileError& error) {
    return SettingsUnreadable(line, lock, error);
  }
  if (!line.file) return ShowEditor(lock, std::nullopt, kExitOk);
  const StripRequest how{.kernel = *kernel, .show_progress = line.request == CommandLine::Request::kProgress};
  const RunDecision decision = ProcessFile(*line.file, table, how);
  if (decision.show_editor) return ShowEditor(lock, decision.editor_message, decision.exit_status);
  return EndRun(decision);
}

}  // namespace

int RunQuelbix(int argc, const char* const* argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (!line.ignored.empty()) std::fprintf(stderr, "%s\n", IgnoredOperandsText(line).c_str());
  switch (line.request) {
    case CommandLine::Request::kHelp:
      return PrintAndExit(HelpText());
    case CommandLine::Request::kVersion:
      return PrintAndExit(VersionText());
    case CommandLine::Request::kUsageError:
      std::fputs(line.usage_error.c_str(), stderr);
      return kExitUsage;
    case CommandLine::Request::kShow:
      return ShowAllowedSet();
    case CommandLine::Request::kAllow:
    case CommandLine::Request::kDeny:
    case CommandLine::Request::kSet:
    case CommandLine::Request::kDefaults:
      return ChangeAllowedSet(line);
    case CommandLine::Request::kCheck:
      return RunCheck(line.files);
    case CommandLine::Request::kRun:
    case CommandLine::Request::kProgress:
      break;
  }
  return StripOrEdit(line);
}

}  // namespace quelbix
