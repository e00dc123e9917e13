#include "app/startup.h"

#include <cstdio>

#include "app/command_line.h"
#include "app/editor_launch.h"
#include "app/exit_status.h"
#include "app/process_file.h"
#include "app/run_mutex.h"
#include "filter/char_table.h"
#include "filter/file_error.h"
#include "filter/settings_file.h"
#include "platform/error_text.h"

namespace quelbix {

namespace {

MutexHandle TakeRunMutex() {
  const CreatedMutex created = CreateRunMutex();
  if (!created.handle)
    std::fprintf(stderr, "quelbix: warning: cannot take the instance lock (%s); going on without it\n",
                 platform::ErrorText(created.error).c_str());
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

void ReloadTable() {
  SetDefaults();
  try {
    LoadSettings();
  } catch (const FileError& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
}

}  // namespace

int RunQuelbix(int argc, const char* const* argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (line.request == CommandLine::Request::kHelp) {
    std::fputs(HelpText().c_str(), stdout);
    return kExitOk;
  }
  if (line.request == CommandLine::Request::kVersion) {
    std::fputs(VersionText().c_str(), stdout);
    return kExitOk;
  }
  if (line.request == CommandLine::Request::kUsageError) {
    std::fputs(UsageErrorText(line.unknown_option).c_str(), stderr);
    return kExitUsage;
  }

  MutexHandle mutex_handle = TakeRunMutex();
  SetDefaults();
  try {
    LoadSettings();
  } catch (const FileError& error) {
    return SettingsUnreadable(line, mutex_handle, error);
  }

  const RunDecision decision = ProcessFile(line.file, mutex_handle);
  // Forgotten, not released: the lock stays held until the process ends.
  mutex_handle = {};
  if (decision.editor) return ShowEditor(*decision.editor);
  ReloadTable();
  return decision.exit_status;
}

}  // namespace quelbix
