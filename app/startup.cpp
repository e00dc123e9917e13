// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/startup.h"

#include <cstdio>
#include <string>

#include "app/check_command.h"
#include "app/command_line.h"
#include "app/drop_command.h"
#include "app/editor_launch.h"
#include "app/exit_status.h"
#include "app/filter_command.h"
#include "app/flush_stdout.h"
#include "app/instance_lock.h"
#include "app/instance_start.h"
#include "app/kept_set.h"
#include "app/messages.h"
#include "app/run_kernel.h"
#include "app/set_commands.h"
#include "app/strip_command.h"
#include "platform/quoted_name.h"
#include "platform/stop_signals.h"
#include "settings/byte_list.h"
#include "settings/char_table.h"
#include "settings/file_error.h"
#include "settings/settings_file.h"

namespace quelbix {

namespace {

int PrintAndExit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return FlushStdout() ? kExitOk : kExitFailure;
}

void NotStripped(const std::vector<std::string>& files) {
  for (const std::string& file : files) Say(platform::QuoteName(file) + " was not stripped");
}

// The table cannot be trusted: a strip would use a set that was never saved.
// The lock stays held, also by the editor that shows the error in its box.
int SettingsUnreadable(const CommandLine& line, const InstanceLock& lock, const FileError& error) {
  Say(error.LineText());
  if (!line.files.empty()) {
    NotStripped(line.files);
    return kExitFailure;
  }
  return ShowEditor(lock, std::nullopt, kExitFailure);
}

// A run stopped by a signal ends by it, so the shell around it stops too.
int EndRun(const RunDecision& decision, bool printed) {
  const bool written = !printed || FlushStdout();
  if (decision.stop_signal != 0) {
    std::fflush(stderr);
    platform::DieOfSignal(decision.stop_signal);
  }
  return written || decision.exit_status != kExitOk ? decision.exit_status : kExitFailure;
}

// --keep LIST: the set of this run alone; a usage error names a bad item.
// quelbix -: the lock only while the set is read, since no file is touched.
int Filter(const CommandLine& line, const KernelInfo& kernel, const std::optional<CharTable>& kept) {
  CharTable table;
  if (kept) {
    table = *kept;
  } else {
    const std::optional<InstanceLock> lock = StartInstance(WaitBoundOf(line.wait_seconds));
    if (!lock) return kExitTempFail;
    try {
      table = LoadSettings();
    } catch (const FileError& error) {
      Say(error.LineText());
      return kExitFailure;
    }
  }
  return RunFilter(table, kernel, line.utf8, line.verbose);
}

// A failed open shows the editor only to a run started outside a terminal,
// from a file manager or a launcher, for its one file.
bool MayShowEditor(const CommandLine& line) {
  return line.files.size() == 1 && DisplayAvailable() && !HasControllingTerminal();
}

// quelbix FILE..., quelbix -, or quelbix alone.
int StripOrEdit(const CommandLine& line) {
  // A kernel this build or CPU lacks stops the strip before it takes the
  // lock or opens any file.
  const KernelInfo* kernel = line.files.empty() ? nullptr : KernelOrMessage();
  if (!line.files.empty() && kernel == nullptr) return kExitFailure;
  std::optional<CharTable> kept;
  if (line.keep && !(kept = KeptSet(*line.keep, line.utf8))) return kExitUsage;
  if (line.IsFilter()) return Filter(line, *kernel, kept);
  // Held until the process ends, or by the editor that replaces it.
  const std::optional<InstanceLock> lock = StartInstance(WaitBoundOf(line.wait_seconds));
  if (!lock) return kExitTempFail;
  CharTable table;
  try {
    table = kept ? *kept : LoadSettings();
  } catch (const FileError& error) {
    return SettingsUnreadable(line, *lock, error);
  }
  // A lone empty argument counts as none where the editor may open at all;
  // elsewhere it is a file that cannot be opened.
  const bool lone_empty = line.files.size() == 1 && line.files.front().empty() && MayShowEditor(line);
  if (line.files.empty() || lone_empty) return ShowEditor(*lock, std::nullopt, kExitOk);
  const StripRequest how{.kernel = *kernel,
                         .read_ahead = ReadAheadOfRun(),
                         .show_progress = line.progress,
                         .verbose = line.verbose,
                         .utf8 = line.utf8,
                         .lock_wait = WaitBoundOf(line.wait_seconds),
                         .may_show_editor = MayShowEditor(line)};
  const RunDecision decision = ProcessFiles(line.files, table, how);
  if (decision.show_editor) return ShowEditor(*lock, decision.editor_message, decision.exit_status);
  return EndRun(decision, line.verbose);
}

}  // namespace

int RunQuelbix(int argc, const char* const* argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  switch (line.request) {
    case CommandLine::Request::kHelp: return PrintAndExit(HelpText());
    case CommandLine::Request::kVersion: return PrintAndExit(VersionText());
    case CommandLine::Request::kUsageError: std::fputs(line.usage_error.c_str(), stderr); return kExitUsage;
    case CommandLine::Request::kShow: return ShowAllowedSet(line);
    case CommandLine::Request::kAllow:
    case CommandLine::Request::kDeny:
    case CommandLine::Request::kSet:
    case CommandLine::Request::kDefaults: return ChangeAllowedSet(line);
    case CommandLine::Request::kCheck: return RunCheck(line);
    case CommandLine::Request::kDropRecord: return RunDropRecord(line);
    case CommandLine::Request::kRun: break;
  }
  return StripOrEdit(line);
}

}  // namespace quelbix
