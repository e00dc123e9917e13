// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A file name as messages print it: safe to show on a terminal and to paste
// back into a shell; and a word of a command line that a shell splits again.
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

// The word as one word of a POSIX sh command line that is run, not shown
// (the benchmark's, which sh or hyperfine -N split again): unchanged when it
// is made only of characters no shell treats specially, else in single
// quotes with '\'' for a quote inside and every other byte as it is, since
// sh has no $'...'.
std::string ShellWord(std::string_view word);

// The text as it is, but with every control character and DEL escaped the C
// way (\n, \t, \033) and every byte that is not part of valid UTF-8 as \xff,
// for a path shown between double quotes.
std::string EscapeControls(std::string_view text);

}  // namespace quelbix::platform
