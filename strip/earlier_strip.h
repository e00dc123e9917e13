// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The first step of every strip: finishing the one an earlier run left, by
// the progress record on the file, once the file has proved to hold what
// that strip left. A record that cannot be read, or a file that was changed
// since, leaves the file exactly as it is.
#pragma once

#include <optional>
#include <string>

#include "strip/common/strip_target.h"
#include "strip/pass/strip_pass.h"
#include "strip/record/progress_record.h"

namespace quelbix {

struct EarlierStrip {
  enum class Found {
    kNone,             // no record: nothing was left unfinished
    kFinished,         // the record fitted, and the strip it tells of was taken up
    kFinishedAlready,  // the file was cut to its result already: the record was removed
    kDropped,          // a record of the first format whose file was changed since: removed unused
    kRefused,          // the record is damaged, or the file was changed since: nothing was changed
  };
  Found found = Found::kNone;
  std::optional<StripRecord> record;
  PassReport report;  // of taking it up, with kFinished
  // Bytes another program appended since, kept behind the result.
  std::uint64_t appended_bytes = 0;
  int error = 0;  // reading the file's length or identity failed
  // With kRefused: why, and the way forward, in the words of a message.
  std::string refusal;
};

// Looks for the file's record and, when the file holds what the strip it
// tells of left, finishes that strip with the set it began with.
EarlierStrip FinishEarlierStrip(StripTarget& target, const StripOptions& options);

}  // namespace quelbix
