// What the command line asks for.
#pragma once

#include <optional>
#include <string>

namespace quelbix {

struct CommandLine {
  enum class Request { kRun, kHelp, kVersion };
  Request request = Request::kRun;
  // The first non-empty argument: the file to strip. None opens the editor.
  std::optional<std::string> file;
};

// Empty arguments are skipped; further arguments after the file are ignored.
// Only the whole arguments "--help" and "--version", in first place, are
// options: any other argument is a file name, so "./--help" reaches a file.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace quelbix
