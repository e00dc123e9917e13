// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/messages.h"

#include <cstdio>
#include <string>

namespace quelbix {

namespace {

// One line in one call, so that lines of runs that share a log never mix.
void PrintLine(std::string_view prefix, std::string_view text) {
  std::string line;
  line.reserve(prefix.size() + text.size() + 1);
  line.append(prefix).append(text).push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void Say(std::string_view text) { PrintLine("quelbix: ", text); }

void Warn(std::string_view text) { PrintLine("quelbix: warning: ", text); }

}  // namespace quelbix
