// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "settings/file_error.h"

#include "platform/error_text.h"
#include "platform/quoted_name.h"

namespace quelbix {

FileError MakeFileError(const char* what, const std::string& path, const std::string& reason) {
  // The reason loses trailing line breaks, blanks and periods, as the
  // message adds its own punctuation.
  std::string trimmed = reason;
  while (!trimmed.empty() &&
         (trimmed.back() == '\n' || trimmed.back() == '\r' || trimmed.back() == ' ' || trimmed.back() == '.'))
    trimmed.pop_back();
  // A newline or an escape sequence in a folder name never reaches the
  // terminal, or the box, as it is.
  return FileError(std::string(what) + " \"" + platform::EscapeControls(path) + "\". " + trimmed);
}

FileError MakeFileError(const char* what, const std::string& path, int errnum) {
  return MakeFileError(what, path, platform::ErrorText(errnum));
}

}  // namespace quelbix
