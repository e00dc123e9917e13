// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/command_line.h"

#include <algorithm>
#include <string_view>

namespace quelbix::bench {

namespace {

bool IsPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_-./=:,+%@").find(c) != std::string_view::npos;
}

}  // namespace

std::string Quoted(const std::string& word) {
  if (!word.empty() && std::all_of(word.begin(), word.end(), IsPlain)) return word;
  // Built with append: g++ 12 -O2 gives a false -Wrestrict on "'" + s + "'".
  std::string quoted(1, '\'');
  for (char c : word) {
    if (c == '\'')
      quoted.append("'\\''");
    else
      quoted.push_back(c);
  }
  quoted.push_back('\'');
  return quoted;
}

std::string CommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line.push_back(' ');
    line.append(Quoted(word));
  }
  return line;
}

}  // namespace quelbix::bench
