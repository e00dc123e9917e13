// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "settings/file_error.h"

#include <cctype>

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
  const std::string box = std::string(what) + " \"" + platform::EscapeControls(path) + "\". " + trimmed;
  // "Cannot open file" becomes "cannot open", the path quoted as the strip's
  // lines quote it; "Cannot create folder" keeps its noun.
  std::string verb(what);
  if (!verb.empty()) verb[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(verb[0])));
  if (verb.ends_with(" file")) verb.resize(verb.size() - 5);
  return FileError(box, verb + " " + platform::QuoteName(path) + ": " + trimmed);
}

FileError MakeFileError(const char* what, const std::string& path, int errnum) {
  return MakeFileError(what, path, platform::ErrorText(errnum));
}

}  // namespace quelbix
