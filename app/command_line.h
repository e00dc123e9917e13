// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What the command line asks for, and the texts of its options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quelbix {

struct CommandLine {
  enum class Request {
    kRun,       // strip file, or open the editor without one
    kHelp,
    kVersion,
    kShow,      // print the allowed set
    kAllow,     // allow the values of list, and save
    kDeny,      // deny them, and save
    kSet,       // allow exactly list, and save
    kDefaults,  // back to the built-in set: delete the settings file
    kCheck,     // count the bytes of files that the set does not allow
    kProgress,  // strip file as kRun does, and show how far it has come
    kUsageError,
  };
  Request request = Request::kRun;
  // kRun, kProgress: the first non-empty operand, the file to strip. None
  // opens the editor (kRun) or is a usage error (kProgress).
  std::optional<std::string> file;
  // kAllow, kDeny, kSet: the LIST argument, as given.
  std::string list;
  // kCheck: the files, in order.
  std::vector<std::string> files;
  // Non-empty operands that the request does not use; a warning names them.
  std::vector<std::string> ignored;
  // kUsageError: the text for stderr.
  std::string usage_error;
  // kUsageError for an argument that is neither an option nor a file: it.
  std::string unknown_option;
};

// Whether a directory entry of that name exists (a dangling link counts).
using PathExists = bool (*)(const char* path);
bool PathExistsOnDisk(const char* path);

// Empty arguments before the first non-empty one are skipped. An option
// counts only as that whole first argument ("--allow=LIST" also), so a file
// named like one is reached as "./--help"; "--" ends the options. Any other
// first argument that starts with "-" (but is not "-" alone) is a usage
// error, unless it names an existing file: scripts that name such files keep
// working. Operands that the request does not use are listed in ignored.
CommandLine ParseCommandLine(int argc, const char* const* argv, PathExists exists = PathExistsOnDisk);

// GNU-style texts for stdout (help, version) and stderr (the usage errors).
std::string HelpText();
std::string VersionText();
std::string UsageErrorText(const std::string& unknown_option);
// "quelbix: MESSAGE" and the hint to --help, for any other usage error.
std::string UsageMessageText(const std::string& message);
// The warning line for line.ignored, without its newline.
std::string IgnoredOperandsText(const CommandLine& line);

}  // namespace quelbix
