// The run-mode decision and the strip branch of a run.
#pragma once

#include <optional>
#include <string>

#include "app/editor_arguments.h"
#include "app/run_mutex.h"
#include "filter/char_table.h"

namespace quelbix {

inline constexpr const char* kCannotOpenSourceFile = "Error: Can't Open Source File";
inline constexpr const char* kExceptionDuringProcessing = "An exeption occurred during processing";

struct RunDecision {
  int exit_status = 0;
  std::optional<EditorRequest> editor;  // set when the editor is to be shown
};

// With a file: strips it with table, or asks for the editor after a
// failed open. Without: asks for the editor. Any exception inside releases the
// lock (and nulls the handle), then asks for the editor with the message.
RunDecision ProcessFile(const std::optional<std::string>& file, const CharTable& table,
                        MutexHandle& mutex_handle);

}  // namespace quelbix
