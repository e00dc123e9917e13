// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/command_line.h"

#include "platform/quoted_name.h"

namespace quelbix::bench {

// Quotes each word separately before joining, so callers can put operators such as < or && between
// results, unquoted.
std::string CommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line.push_back(' ');
    line.append(platform::ShellWord(word));
  }
  return line;
}

}  // namespace quelbix::bench
