// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/terminal_size.h"

#include <signal.h>
#include <sys/ioctl.h>

namespace quelbix::platform {

namespace {

// Reads a terminal's width with an ioctl, and turns SIGWINCH into a flag that the handler sets and
// WindowResized() takes, so a resize is reported at most once.
volatile sig_atomic_t resized = 0;

void NoteResize(int) { resized = 1; }

}  // namespace

int TerminalColumns(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void WatchWindowSize() {
  // A static initialiser runs once, so further calls leave the handler as it is.
  static const bool watching = [] {
    struct sigaction action {};
    action.sa_handler = NoteResize;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGWINCH, &action, nullptr) == 0;
  }();
  (void)watching;
}

bool WindowResized() {
  const bool was = resized != 0;
  resized = 0;
  return was;
}

}  // namespace quelbix::platform
