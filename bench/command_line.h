// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Command lines as hyperfine -N and sh split them back into words: each word
// quoted where it needs it (platform::ShellWord), so paths with spaces or
// quotes stay one word.
#pragma once

#include <string>
#include <vector>

namespace quelbix::bench {

// The words, each a shell word, joined by spaces.
std::string CommandLine(const std::vector<std::string>& words);

}  // namespace quelbix::bench
