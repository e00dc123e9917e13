// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The strip branch of a run: each named file in turn.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/instance_start.h"
#include "settings/char_table.h"
#include "strip/kernels/block_kernels.h"

namespace quelbix {

inline constexpr const char* kCannotOpenSourceFile = "Error: Can't Open Source File";
inline constexpr const char* kExceptionDuringProcessing = "An exeption occurred during processing";

struct RunDecision {
  int exit_status = 0;
  bool show_editor = false;
  std::optional<std::string> editor_message;  // shown before the editor's window
  int stop_signal = 0;                        // a stop signal came: the run ends by it
};

// How the strips of a run go: with the kernel the run resolved once, with
// or without a progress line and a line of counts for each file, each file
// lock waited for within lock_wait.
struct StripRequest {
  const KernelInfo& kernel;
  bool read_ahead = true;
  bool show_progress = false;
  bool verbose = false;
  bool utf8 = false;  // --utf8
  WaitBound lock_wait;
  // A failed open may hand over to the editor: one file, a display, and no
  // terminal (started from a file manager or a launcher).
  bool may_show_editor = false;
};

// Strips each file in turn with table. A file that cannot be opened or
// stripped gets its one line, and the next one follows; a stop signal ends
// the run after the current file (its repair included), leaving the later
// ones untouched. 0 when every file was stripped, otherwise 1 when one
// failed, else 75 when a file's lock was not had in time. A failed open, or
// any exception, asks for the editor with its message when
// how.may_show_editor; the instance lock stays held on every path, for as
// long as the editor is open.
RunDecision ProcessFiles(const std::vector<std::string>& files, const CharTable& table, const StripRequest& how);

}  // namespace quelbix
