// Showing the editor: the command-line program never loads the GUI toolkit
// itself, it replaces itself with the editor executable.
#pragma once

#include "app/editor_arguments.h"

namespace quelbix {

// True when a display (X11 or Wayland) or an explicit Qt platform is named.
bool DisplayAvailable();

// Does not return when the editor starts. Otherwise prints the request's
// messages and the reason to stderr and returns the exit status to end with.
int ShowEditor(const EditorRequest& request);

}  // namespace quelbix
