// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Stripping one named file in place.
#pragma once

#include <string>

#include "filter/char_table.h"
#include "filter/strip_pass.h"

namespace quelbix {

enum class StripStatus { kStripped, kCannotOpen, kInterrupted, kFailed };

struct StripOutcome {
  StripStatus status = StripStatus::kStripped;
  std::string message;  // why, for anything but kStripped
  int signal_number = 0;
};

// Opens path (an existing regular file, read-write, never created), strips it
// and closes it.
StripOutcome StripFile(const char* path, const CharTable& table, const StripOptions& options);

}  // namespace quelbix
