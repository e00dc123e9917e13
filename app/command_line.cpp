// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/command_line.h"

#include <getopt.h>
#include <sys/stat.h>

#include <string_view>

#include "app/version.h"
#include "platform/quoted_name.h"

namespace quelbix {

namespace {

using Request = CommandLine::Request;

constexpr std::string_view kEndOfOptions = "--";

// getopt_long's table; val is the Request.
const struct option kOptions[] = {
    {"help", no_argument, nullptr, static_cast<int>(Request::kHelp)},
    {"version", no_argument, nullptr, static_cast<int>(Request::kVersion)},
    {"show", no_argument, nullptr, static_cast<int>(Request::kShow)},
    {"allow", required_argument, nullptr, static_cast<int>(Request::kAllow)},
    {"deny", required_argument, nullptr, static_cast<int>(Request::kDeny)},
    {"set", required_argument, nullptr, static_cast<int>(Request::kSet)},
    {"defaults", no_argument, nullptr, static_cast<int>(Request::kDefaults)},
    {"check", no_argument, nullptr, static_cast<int>(Request::kCheck)},
    {"progress", no_argument, nullptr, static_cast<int>(Request::kProgress)},
    {nullptr, 0, nullptr, 0},
};

bool LooksLikeOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

// getopt_long also takes unique abbreviations ("--he"); an option here is
// only its whole name, or "--name=VALUE" for one that takes a value.
bool IsWholeOption(std::string_view argument) {
  if (!argument.starts_with("--")) return false;
  const std::string_view name = argument.substr(2, argument.find('=') - 2);
  for (const struct option& entry : kOptions) {
    if (entry.name == nullptr || name != entry.name) continue;
    return argument.size() == name.size() + 2 || entry.has_arg != no_argument;
  }
  return false;
}

// Reads the one option of argv[0..argc) (argv[0] is the program), with its
// value; returns the index of the first operand after it.
int ReadOption(int argc, char** argv, CommandLine& line) {
  ::opterr = 0;   // the messages are ours
  ::optind = 0;   // a full restart of glibc's parser
  int index = 0;
  const int found = ::getopt_long(argc, argv, "+:", kOptions, &index);
  if (found == ':') {
    line.request = Request::kUsageError;
    line.usage_error = UsageMessageText(std::string("option '") + argv[1] + "' needs a LIST argument");
  } else {
    line.request = static_cast<Request>(found);
    if (::optarg != nullptr) line.list = ::optarg;
  }
  return ::optind;
}

void AddOperands(std::vector<std::string>& to, const std::vector<std::string>& arguments, std::size_t from) {
  for (std::size_t i = from; i < arguments.size(); ++i)
    if (!arguments[i].empty()) to.push_back(arguments[i]);
}

}  // namespace

bool PathExistsOnDisk(const char* path) {
  struct stat status;
  return ::lstat(path, &status) == 0;
}

CommandLine ParseCommandLine(int argc, const char* const* argv, PathExists exists) {
  CommandLine line;
  // The program's name, then the arguments from the first non-empty one.
  std::vector<std::string> arguments{argc > 0 ? argv[0] : "quelbix"};
  for (int i = 1; i < argc; ++i)
    if (arguments.size() > 1 || *argv[i] != '\0') arguments.emplace_back(argv[i]);
  if (arguments.size() == 1) return line;

  const std::string& first = arguments[1];
  std::size_t operands = 1;
  if (first == kEndOfOptions) {
    operands = 2;
  } else if (IsWholeOption(first)) {
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    operands = static_cast<std::size_t>(ReadOption(static_cast<int>(arguments.size()), pointers.data(), line));
    if (line.request == Request::kUsageError) return line;
    // "--check -- -x.txt": the usual end of options before the files.
    if (line.request == Request::kCheck && operands < arguments.size() && arguments[operands] == kEndOfOptions)
      ++operands;
  } else if (LooksLikeOption(first) && !exists(first.c_str())) {
    line.request = Request::kUsageError;
    line.unknown_option = first;
    line.usage_error = UsageErrorText(first);
    return line;
  }

  switch (line.request) {
    case Request::kRun:
    case Request::kProgress: {
      std::vector<std::string> rest;
      AddOperands(rest, arguments, operands);
      if (!rest.empty()) {
        line.file = rest.front();
        line.ignored.assign(rest.begin() + 1, rest.end());
      } else if (line.request == Request::kProgress) {
        line.request = Request::kUsageError;
        line.usage_error = UsageMessageText("option '--progress' needs a FILE");
      }
      break;
    }
    case Request::kCheck:
      AddOperands(line.files, arguments, operands);
      if (line.files.empty()) {
        line.request = Request::kUsageError;
        line.usage_error = UsageMessageText("option '--check' needs at least one FILE");
      }
      break;
    default:
      AddOperands(line.ignored, arguments, operands);
  }
  return line;
}

std::string HelpText() {
  return std::string(
             "Usage: quelbix [FILE]\n"
             "  or:  quelbix OPTION\n"
             "Remove every byte that the allowed set does not allow from FILE, in place.\n"
             "Without FILE, open the editor of the machine-wide allowed set.\n"
             "\n"
             "      --show          print the allowed set as a LIST, and say on stderr\n"
             "                        where it comes from\n"
             "      --allow LIST    allow the byte values of LIST, and save the set\n"
             "      --deny LIST     do not allow the byte values of LIST, and save the set\n"
             "      --set LIST      allow exactly the byte values of LIST, and save the set\n"
             "      --defaults      go back to the built-in set (delete the settings file)\n"
             "      --check FILE... say which files hold bytes that the set does not allow;\n"
             "                        nothing is changed\n"
             "      --progress FILE strip FILE, showing on stderr how far it has come\n"
             "      --help          display this help and exit\n"
             "      --version       output version information and exit\n"
             "  --                  end of options: the next argument is the FILE\n"
             "\n"
             "LIST is comma-separated byte values and ranges A-B, each value in decimal\n"
             "or 0x hex, as --show prints it: 9-10,13,32-126 is the built-in set.\n"
             "An option counts only as the first argument; a file named like one is\n"
             "reached as ./--help. Arguments after FILE are ignored, with a warning.\n"
             "Saving the set needs write access to its folder (usually root).\n"
             "\n"
             "Exit status:\n"
             " 0      the file was stripped, or the editor was closed; --check: no file\n"
             "          holds a byte that is not allowed\n"
             " 1      the file was not stripped, the settings could not be read or saved,\n"
             "          or the editor could not open its display; --check: some file holds\n"
             "          such a byte\n"
             " 2      the editor could not be shown; --check: a file could not be read\n"
             " 64     usage error: an unknown option, or a bad LIST\n"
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
  return "quelbix: unrecognized option " + platform::QuoteName(unknown_option) + "\n" +
         "Try 'quelbix --help' for more information; a file of that name is reached as " +
         platform::QuoteName("./" + unknown_option) + ".\n";
}

std::string UsageMessageText(const std::string& message) {
  return "quelbix: " + message + "\nTry 'quelbix --help' for more information.\n";
}

std::string IgnoredOperandsText(const CommandLine& line) {
  std::string text = line.ignored.size() == 1 ? "quelbix: warning: ignoring the extra operand"
                                              : "quelbix: warning: ignoring the extra operands";
  for (const std::string& operand : line.ignored) {
    text += ' ';
    text += platform::QuoteName(operand);
  }
  if (line.request == Request::kRun || line.request == Request::kProgress) text += " (one FILE at a time; with find, use -exec quelbix {} \\;)";
  return text;
}

}  // namespace quelbix
