// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The error of a settings-file operation, in the two forms it is shown in:
// the editor's box, and a line of the command line.
#pragma once

#include <stdexcept>
#include <string>

namespace quelbix {

class FileError : public std::runtime_error {
 public:
  // what() is the box's text: "Cannot open file "<path>". <reason>".
  FileError(const std::string& box_text, std::string line_text)
      : std::runtime_error(box_text), line_text_(std::move(line_text)) {}

  // The command line's form, as every other line of it: "cannot open
  // '<path>': <reason>", without the "quelbix: " before it.
  const std::string& LineText() const { return line_text_; }

 private:
  std::string line_text_;
};

// what is "Cannot open file", "Cannot create folder", ...: the box's words.
FileError MakeFileError(const char* what, const std::string& path, int errnum);
FileError MakeFileError(const char* what, const std::string& path, const std::string& reason);

}  // namespace quelbix
