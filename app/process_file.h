// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The run-mode decision and the strip branch of a run.
#pragma once

#include <optional>
#include <string>

#include "app/instance_lock.h"
#include "filter/char_table.h"

namespace quelbix {

inline constexpr const char* kCannotOpenSourceFile = "Error: Can't Open Source File";
inline constexpr const char* kExceptionDuringProcessing = "An exeption occurred during processing";

struct RunDecision {
  int exit_status = 0;
  bool show_editor = false;
  std::optional<std::string> editor_message;  // shown before the editor's window
  int stop_signal = 0;  // a stop signal came: the run ends by it
};

// With a file: strips it with table, or asks for the editor after a failed
// open. Without: asks for the editor. Any exception inside releases the lock,
// then asks for the editor with the message.
RunDecision ProcessFile(const std::optional<std::string>& file, const CharTable& table,
                        InstanceLock& lock);

}  // namespace quelbix
