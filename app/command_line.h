// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What the command line asks for, and the texts of its options.
#pragma once

#include <optional>
#include <string>

namespace quelbix {

struct CommandLine {
  enum class Request { kRun, kHelp, kVersion, kUsageError };
  Request request = Request::kRun;
  // The first non-empty argument: the file to strip. None opens the editor.
  std::optional<std::string> file;
  // With kUsageError: the argument that is neither an option nor a file.
  std::string unknown_option;
};

// Whether a directory entry of that name exists (a dangling link counts).
using PathExists = bool (*)(const char* path);
bool PathExistsOnDisk(const char* path);

// Empty arguments are skipped; further arguments after the file are ignored.
// Only the whole arguments "--help" and "--version", in first place, are
// options, so "./--help" reaches a file of that name. Any other first
// argument that starts with "-" (but is not "-" alone) is a usage error,
// unless it names an existing file: scripts that name such files keep working.
CommandLine ParseCommandLine(int argc, const char* const* argv, PathExists exists = PathExistsOnDisk);

// GNU-style texts for stdout (help, version) and stderr (the usage error).
std::string HelpText();
std::string VersionText();
std::string UsageErrorText(const std::string& unknown_option);

}  // namespace quelbix
