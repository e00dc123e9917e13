// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Stripping one named file in place.
#pragma once

#include <cstdint>
#include <string>

#include "settings/char_table.h"
#include "strip/pass/strip_pass.h"

namespace quelbix {

enum class StripStatus { kStripped, kCannotOpen, kInterrupted, kFailed, kLockTimedOut };

struct StripOutcome {
  StripStatus status = StripStatus::kStripped;
  std::string message;  // why, for anything but kStripped
  // The run first finished a strip that an earlier run left unfinished.
  bool finished_interrupted = false;
  // Bytes another program appended to the file since, which now follow the
  // result of that strip and were stripped with the rest.
  std::uint64_t appended_bytes = 0;
  // kStripped: the file's length before and after.
  std::uint64_t original_bytes = 0;
  std::uint64_t kept_bytes = 0;
};

// Opens path (an existing regular file, read-write, never created), takes
// the file's own lock, so that no other strip of the same file, from any
// session or user, runs beside this one, strips it and closes it. The lock
// is waited for until options.lock_wait (without one: without time-out),
// then kLockTimedOut; a stop signal ends the wait. A strip that an earlier
// run left unfinished (its progress record is on the file) is finished
// first, with the set it began with; a record that no longer fits the file
// is dropped unused, and the outcome says so.
StripOutcome StripFile(const char* path, const CharTable& table, const StripOptions& options);

}  // namespace quelbix
