#include "app/command_line.h"

#include <string_view>

namespace quelbix {

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.empty()) continue;
    if (argument == "--help")
      line.request = CommandLine::Request::kHelp;
    else if (argument == "--version")
      line.request = CommandLine::Request::kVersion;
    else
      line.file = std::string(argument);
    break;
  }
  return line;
}

}  // namespace quelbix
