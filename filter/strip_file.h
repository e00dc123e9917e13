// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Stripping one named file in place.
#pragma once

#include <cstdint>
#include <string>

#include "settings/char_table.h"
#include "filter/strip_layout.h"

namespace quelbix {

enum class StripStatus { kStripped, kCannotOpen, kInterrupted, kFailed, kLockTimedOut };

struct StripOutcome {
  StripStatus status = StripStatus::kStripped;
  std::string message;  // why, for anything but kStripped
  // kStripped: the file's length before and after.
  std::uint64_t original_bytes = 0;
  std::uint64_t kept_bytes = 0;
};

// Opens path (an existing regular file, read-write, never created), takes
// the file's own lock, so that no other strip of the same file, from any
// session or user, runs beside this one, strips it and closes it. The lock
// is waited for until options.lock_wait (without one: without time-out),
// then kLockTimedOut; a stop signal ends the wait.
StripOutcome StripFile(const char* path, const CharTable& table, const StripOptions& options);

}  // namespace quelbix
