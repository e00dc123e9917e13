// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The program's own lines on stderr, each with the "quelbix:" prefix.
#pragma once

#include <string_view>

namespace quelbix {

// "quelbix: TEXT" and a newline, in one write.
void Say(std::string_view text);
// "quelbix: warning: TEXT" and a newline, in one write.
void Warn(std::string_view text);

}  // namespace quelbix
