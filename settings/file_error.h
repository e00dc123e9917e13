// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The error raised when the settings file cannot be opened, created or deleted.
#pragma once

#include <stdexcept>
#include <string>

namespace quelbix {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Cannot open file "<path>". <reason>", the shape of every settings-file error.
FileError MakeFileError(const char* what, const std::string& path, int errnum);
FileError MakeFileError(const char* what, const std::string& path, const std::string& reason);

}  // namespace quelbix
