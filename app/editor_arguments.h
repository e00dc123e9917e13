// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// How the command-line program hands a run over to the editor executable:
// the lock it still holds, the messages to show first, and the exit status
// the run ends with once the editor is closed.
#pragma once

#include <string>
#include <vector>

namespace quelbix {

struct EditorRequest {
  int lock_fd = -1;                   // the held instance lock, or -1
  std::vector<std::string> messages;  // plain messages, shown before the window
  int exit_status = 0;
};

std::vector<std::string> EncodeEditorRequest(const EditorRequest& request);

// Unknown arguments are ignored, so a hand start shows a plain editor.
EditorRequest DecodeEditorRequest(int argc, const char* const* argv);

}  // namespace quelbix
