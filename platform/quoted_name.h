// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A file name as messages print it: safe to show on a terminal and to paste
// back into a shell.
#pragma once

#include <string>
#include <string_view>

namespace quelbix::platform {

// The name in single quotes, always: 'name'. A single quote inside becomes
// '\'' and every control character, DEL or byte that is not part of valid
// UTF-8 is written outside the quotes as $'\n' or $'\033', as
// `ls --quoting-style=shell-escape-always` writes them, so a name with a
// newline or an escape sequence never reaches the terminal raw: "a\nb" is
// shown as 'a'$'\n''b'.
std::string QuoteName(std::string_view name);

// The text as it is, but with every control character and DEL escaped the C
// way (\n, \t, \033) and every byte that is not part of valid UTF-8 as \xff,
// for a path shown between double quotes.
std::string EscapeControls(std::string_view text);

}  // namespace quelbix::platform
