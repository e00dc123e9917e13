// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The run-mode decision and the strip branch of a run.
#pragma once

#include <optional>
#include <string>

#include "settings/char_table.h"
#include "filter/kernels/strip_kernel.h"

namespace quelbix {

inline constexpr const char* kCannotOpenSourceFile = "Error: Can't Open Source File";
inline constexpr const char* kExceptionDuringProcessing = "An exeption occurred during processing";

struct RunDecision {
  int exit_status = 0;
  bool show_editor = false;
  std::optional<std::string> editor_message;  // shown before the editor's window
  int stop_signal = 0;  // a stop signal came: the run ends by it
};

// How a strip runs: with the kernel the run chose once, and with or without
// a progress line.
struct StripRequest {
  const KernelInfo& kernel;
  bool show_progress = false;
};

// Strips file with table, or, after a failed open, asks for the editor when
// there is a display (without one the run ends there, with one line). Any
// exception inside is reported and asks for the editor with the message; the
// instance lock stays held on every path, for as long as the editor is open.
RunDecision ProcessFile(const std::string& file, const CharTable& table, const StripRequest& how);

}  // namespace quelbix
