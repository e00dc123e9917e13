// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The first step of every strip: finishing the one an earlier run left, by
// the progress record on the file.
#pragma once

#include <optional>

#include "strip/common/strip_target.h"
#include "strip/pass/strip_pass.h"
#include "strip/record/progress_record.h"

namespace quelbix {

struct EarlierStrip {
  enum class Found {
    kNone,      // no record: nothing was left unfinished
    kFinished,  // the record fitted, and the strip it tells of was taken up
    kDropped,   // the record did not fit the file (another program changed it): removed unused
  };
  Found found = Found::kNone;
  std::optional<StripRecord> record;
  PassReport report;  // of taking it up, with kFinished
  int error = 0;      // reading the file's length or identity failed
};

// Looks for the file's record and, when it fits the file, finishes the strip
// it tells of with the set that strip began with.
EarlierStrip FinishEarlierStrip(StripTarget& target, const StripOptions& options);

}  // namespace quelbix
