#include "app/startup.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/editor_launch.h"
#include "app/exit_status.h"
#include "app/process_file.h"
#include "app/run_mutex.h"
#include "filter/char_table.h"
#include "filter/file_error.h"
#include "filter/settings_file.h"
#include "filter/strip_dispatch.h"
#include "platform/error_text.h"
#include "platform/stop_signals.h"

#ifndef QUELBIX_VERSION
#define QUELBIX_VERSION "0.0.0"
#endif

namespace quelbix {

namespace {

constexpr const char* kUsage =
    "Usage: quelbix [FILE]\n"
    "Remove every byte that the allowed set does not allow from FILE, in place.\n"
    "Without FILE, open the editor of the machine-wide allowed set.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "A file named like an option is reached as ./--help.\n"
    "Exit status: 0 done, 1 the file was not stripped or the settings could not\n"
    "be read, 2 the editor could not be shown; a strip stopped by signal N ends\nby that signal (the shell shows 128+N).\n";

// Like coreutils: output that cannot be written is an error, not a success.
int PrintAndExit(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "quelbix: write error: %s\n", platform::ErrorText(errno).c_str());
    return kExitFailure;
  }
  return kExitOk;
}

MutexHandle TakeRunMutex() {
  const CreatedMutex created = CreateRunMutex();
  if (!created.warning.empty()) std::fprintf(stderr, "quelbix: warning: %s\n", created.warning.c_str());
  if (!created.handle)
    std::fprintf(stderr, "quelbix: warning: cannot take the instance lock (%s); going on without it\n",
                 created.problem.empty() ? platform::ErrorText(created.error).c_str()
                                         : created.problem.c_str());
  if (created.already_exists) WaitForRunMutex(created.handle);
  return created.handle;
}

// The table cannot be trusted: a strip would use a set that was never saved.
int SettingsUnreadable(const CommandLine& line, MutexHandle& mutex_handle, const FileError& error) {
  ReleaseRunMutex(mutex_handle);
  mutex_handle = {};
  if (line.file) {
    std::fprintf(stderr, "%s\n", error.what());
    std::fprintf(stderr, "quelbix: \"%s\" was not stripped\n", line.file->c_str());
    return kExitFailure;
  }
  // The editor loads the table again and shows the error in its box.
  EditorRequest request;
  request.exit_status = kExitFailure;
  if (!DisplayAvailable()) std::fprintf(stderr, "%s\n", error.what());
  return ShowEditor(request);
}

// A kernel forced through QUELBIX_KERNEL that this build or CPU lacks stops
// the strip before it takes the lock or opens any file.
bool ForcedKernelUsable(const std::string& file) {
  const KernelChoice& choice = KernelFromEnvironment();
  if (choice.kernel) return true;
  std::fprintf(stderr, "quelbix: %s\n", choice.error.c_str());
  std::fprintf(stderr, "quelbix: \"%s\" was not stripped\n", file.c_str());
  return false;
}

void ReloadTable() {
  try {
    LoadSettings();
  } catch (const FileError& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
}

}  // namespace

int RunQuelbix(int argc, const char* const* argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (line.request == CommandLine::Request::kHelp) return PrintAndExit(kUsage);
  if (line.request == CommandLine::Request::kVersion) return PrintAndExit("quelbix " QUELBIX_VERSION "\n");

  if (line.file && !ForcedKernelUsable(*line.file)) return kExitFailure;

  MutexHandle mutex_handle = TakeRunMutex();
  CharTable table;
  try {
    table = LoadSettings();
  } catch (const FileError& error) {
    return SettingsUnreadable(line, mutex_handle, error);
  }

  const RunDecision decision = ProcessFile(line.file, table, mutex_handle);
  // Forgotten, not released: the lock stays held until the process ends.
  mutex_handle = {};
  if (decision.editor) return ShowEditor(*decision.editor);
  if (decision.stop_signal != 0) {
    std::fflush(stderr);
    platform::DieOfSignal(decision.stop_signal);
  }
  ReloadTable();
  return decision.exit_status;
}

}  // namespace quelbix
