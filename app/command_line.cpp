// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/command_line.h"

#include <sys/stat.h>

#include <string_view>

#include "app/version.h"

namespace quelbix {

namespace {

bool LooksLikeOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

}  // namespace

bool PathExistsOnDisk(const char* path) {
  struct stat status;
  return ::lstat(path, &status) == 0;
}

CommandLine ParseCommandLine(int argc, const char* const* argv, PathExists exists) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.empty()) continue;
    if (argument == "--help") {
      line.request = CommandLine::Request::kHelp;
    } else if (argument == "--version") {
      line.request = CommandLine::Request::kVersion;
    } else if (LooksLikeOption(argument) && !exists(argv[i])) {
      line.request = CommandLine::Request::kUsageError;
      line.unknown_option = std::string(argument);
    } else {
      line.file = std::string(argument);
    }
    break;
  }
  return line;
}

std::string HelpText() {
  return std::string(
             "Usage: quelbix [FILE]\n"
             "Remove every byte that the allowed set does not allow from FILE, in place.\n"
             "Without FILE, open the editor of the machine-wide allowed set.\n"
             "\n"
             "      --help     display this help and exit\n"
             "      --version  output version information and exit\n"
             "\n"
             "A file named like an option is reached as ./--help.\n"
             "\n"
             "Exit status:\n"
             " 0      the file was stripped, or the editor was closed\n"
             " 1      the file was not stripped, or the settings could not be read\n"
             " 2      the editor could not be shown\n"
             " 64     usage error: an unknown option\n"
             " 128+N  the strip was stopped by signal N\n"
             "\n"
             "Report bugs to: <") +
         kBugReportAddress + ">\nQuelbix home page: <" + kHomePage + ">\n";
}

std::string VersionText() {
  return std::string("quelbix ") + kVersion + "\n" + kCopyright +
         "\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

std::string UsageErrorText(const std::string& unknown_option) {
  return "quelbix: unrecognized option '" + unknown_option + "'\n" +
         "Try 'quelbix --help' for more information; a file of that name is reached as './" +
         unknown_option + "'.\n";
}

}  // namespace quelbix
