// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/set_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/exit_status.h"
#include "app/flush_stdout.h"
#include "app/instance_start.h"
#include "app/messages.h"
#include "platform/quoted_name.h"
#include "platform/xdg_dirs.h"
#include "settings/byte_list.h"
#include "settings/file_error.h"
#include "settings/settings_file.h"
#include "settings/settings_lock.h"

namespace quelbix {

namespace {

using Request = CommandLine::Request;

int SettingsError(const FileError& error) {
  Say(error.LineText());
  return kExitFailure;
}

bool IsSettingsFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The nearest folder of path that exists: the one a save writes into first.
std::string NearestExistingFolder(std::string folder) {
  while (folder.size() > 1) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return folder;
    const std::size_t slash = folder.rfind('/');
    folder = slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
  }
  return folder;
}

// The command again, as it must be run to save: under sudo.
std::string WithSudo(const CommandLine& line) {
  switch (line.request) {
    case Request::kAllow: return "sudo quelbix --allow " + platform::QuoteName(line.list);
    case Request::kDeny: return "sudo quelbix --deny " + platform::QuoteName(line.list);
    case Request::kSet: return "sudo quelbix --set " + platform::QuoteName(line.list);
    default: return "sudo quelbix --defaults";
  }
}

// Without write access one line says where, and how to run it instead.
bool MayWriteSettings(const CommandLine& line) {
  const std::string folder = NearestExistingFolder(SettingsFolderName());
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0) return true;
  if (errno != EACCES && errno != EPERM) return true;  // the save says why
  Say("the settings folder " + platform::QuoteName(folder) +
      " is not writable; saving the set needs root: " + WithSudo(line));
  return false;
}

// A value the request allows keeps a stored non-zero entry (a 2 stays 2).
void Allow(std::uint8_t& entry) {
  if (entry == 0) entry = 1;
}

CharTable Changed(CharTable table, Request request, const ByteSet& values) {
  for (std::size_t value = 0; value < table.size(); ++value) {
    switch (request) {
      case Request::kAllow:
        if (values[value]) Allow(table[value]);
        break;
      case Request::kDeny:
        if (values[value]) table[value] = 0;
        break;
      default:  // kSet
        if (values[value])
          Allow(table[value]);
        else
          table[value] = 0;
    }
  }
  return table;
}

SettingsLock LockSettingsRoot(const WaitBound& bound) {
  const std::string root = platform::MachineConfigFolder();
  platform::LockWait wait;
  if (bound) wait.deadline = std::chrono::steady_clock::now() + *bound;
  // A root folder that cannot be locked cannot be saved into either: the
  // save says why.
  SettingsLock lock = SettingsLock::Take(root, wait);
  if (lock.state() == SettingsLock::State::kTimedOut) Say(kLockHeldMessage);
  return lock;
}

}  // namespace

int ShowAllowedSet(const CommandLine& line) {
  const std::optional<InstanceLock> lock = StartInstance(WaitBoundOf(line.wait_seconds));
  if (!lock) return kExitTempFail;
  const std::string file = SettingsFileName();
  CharTable table;
  try {
    table = ReadSettingsFile(file);
  } catch (const FileError& error) {
    return SettingsError(error);
  }
  std::printf("%s\n", FormatByteList(table).c_str());
  if (!FlushStdout()) return kExitFailure;
  // A command that succeeds is quiet on stderr; -v says where the set is from.
  if (!line.verbose) return kExitOk;
  if (IsSettingsFile(file))
    Say("the allowed set of the settings file " + platform::QuoteName(file));
  else
    Say("the built-in set (there is no settings file " + platform::QuoteName(file) + ")");
  return kExitOk;
}

int ChangeAllowedSet(const CommandLine& line) {
  std::optional<ByteSet> values;
  if (line.request != Request::kDefaults) {
    std::string error;
    values = ParseByteList(line.list, error);
    if (!values) {
      std::fputs(UsageMessageText("bad LIST: " + error + "; nothing is saved").c_str(), stderr);
      return kExitUsage;
    }
  }
  const std::optional<InstanceLock> lock = StartInstance(WaitBoundOf(line.wait_seconds));
  if (!lock) return kExitTempFail;
  // Held for the whole read, change and save, so that a save from another
  // session cannot come between them and be lost.
  const SettingsLock save_lock = LockSettingsRoot(WaitBoundOf(line.wait_seconds));
  if (save_lock.state() == SettingsLock::State::kTimedOut) return kExitTempFail;
  const std::string file = SettingsFileName();
  try {
    if (line.request == Request::kDefaults) {
      // Nothing to delete needs no write access.
      if (!IsSettingsFile(file)) return kExitOk;
      if (!MayWriteSettings(line)) return kExitFailure;
      DeleteSettingsFile(file);
      return kExitOk;
    }
    const CharTable table = Changed(ReadSettingsFile(file), line.request, *values);
    if (!MayWriteSettings(line)) return kExitFailure;
    SaveSettingsFile(file, table);
  } catch (const FileError& error) {
    return SettingsError(error);
  }
  return kExitOk;
}

}  // namespace quelbix
