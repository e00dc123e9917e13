// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/flush_stdout.h"

#include <cerrno>
#include <cstdio>

#include "app/messages.h"
#include "platform/error_text.h"

namespace quelbix {

bool FlushStdout() {
  // fflush can succeed when nothing is left to write; ferror still remembers a write that failed
  // earlier.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  Say("write error: " + platform::ErrorText(errno));
  return false;
}

}  // namespace quelbix
