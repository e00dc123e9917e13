// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What the command line asks for, and the texts of its options.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quelbix {

struct CommandLine {
  enum class Request {
    kRun,  // strip the files, filter standard input ("-"), or open the editor without any
    kHelp,
    kVersion,
    kShow,        // print the allowed set
    kAllow,       // allow the values of list, and save
    kDeny,        // deny them, and save
    kSet,         // allow exactly list, and save
    kDefaults,    // back to the built-in set: delete the settings file
    kCheck,       // count the bytes of files that the set does not allow
    kDropRecord,  // remove the progress record of an interrupted strip from the files
    kUsageError,
  };
  Request request = Request::kRun;
  // kRun: the files to strip, in order; {"-"} alone is the filter; none opens
  // the editor, and {""} (only empty arguments) opens it where it may open.
  // kCheck, kDropRecord: the files to check or to clear.
  std::vector<std::string> files;
  // kAllow, kDeny, kSet: the LIST argument, as given.
  std::string list;
  // --keep LIST: the set of this run alone, as given.
  std::optional<std::string> keep;
  // --wait SECONDS: the bound of each lock wait; none waits without one.
  std::optional<double> wait_seconds;
  bool progress = false;    // --progress
  bool verbose = false;     // -v, --verbose
  bool names_only = false;  // --check -l: only the names
  bool null_names = false;  // --check -0: each name ends with a NUL
  bool utf8 = false;        // --utf8: the files are UTF-8 text
  // kUsageError: the text for stderr.
  std::string usage_error;
  // kUsageError for an argument that is neither an option nor a file: it.
  std::string unknown_option;

  // "quelbix -": standard input to standard output.
  bool IsFilter() const { return request == Request::kRun && files.size() == 1 && files.front() == "-"; }
};

enum class Option {
  kVerbose,
  kProgress,
  kKeep,
  kUtf8,
  kWait,
  kShow,
  kAllow,
  kDeny,
  kSet,
  kDefaults,
  kCheck,
  kDropRecord,
  kNamesOnly,
  kNull,
  kHelp,
  kVersion,
};

// One option, as getopt_long takes it and --help shows it.
struct OptionSpec {
  Option option;
  const char* name;      // the long name, without "--"
  char short_name;       // 0: none
  const char* argument;  // the value's name ("LIST"), or null for none
  const char* help;      // the --help text, which may wrap with "\n"
};

// Every option, in --help's order.
std::span<const OptionSpec> OptionTable();

// Whether a directory entry of that name exists (a dangling link counts).
using PathExists = bool (*)(const char* path);
bool PathExistsOnDisk(const char* path);

// Options come first, read by getopt_long in its POSIX mode: the first
// operand ends them, as does "--"; --help and --version win over the rest.
// Empty arguments before the first option are skipped; an empty operand is
// a FILE (which cannot be opened), and a settings command takes none. A long option counts only by its whole name
// ("--allow=LIST" also). An argument that starts with "-" (but is not "-"
// alone) and is not an option is a usage error, unless it names an existing
// file: scripts that name such files keep working; after "--" it is always a
// file. "-" is the filter only as the sole operand.
CommandLine ParseCommandLine(int argc, const char* const* argv, PathExists exists = PathExistsOnDisk);

// GNU-style texts for stdout (help, version) and stderr (the usage errors).
std::string HelpText();
std::string VersionText();
std::string UsageErrorText(const std::string& unknown_option);
// "quelbix: MESSAGE" and the hint to --help, for any other usage error.
std::string UsageMessageText(const std::string& message);

}  // namespace quelbix
