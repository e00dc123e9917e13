// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What the strip pass and its repair leave: the layout of the file, and the
// report of the pass.
#pragma once

#include <cstdint>
#include <string>

#include "strip/common/byte_range.h"

namespace quelbix {

enum class GapState {
  kClosed,  // no gap: the parts below follow each other directly
  kFilled,  // the gap holds only bytes the table does not allow
  kStale,   // the gap could not be filled and may repeat allowed bytes
};

// What the file holds once the pass is over, front to back:
//   [0, stripped_end)  the allowed bytes of the original's first
//                      next_to_read bytes;
//   moved bytes        the original's bytes from next_to_read on,
//                      unchanged, moved down;
//   the gap            next_to_read - stripped_end bytes, unless closed;
//   to length          the rest of the original, unchanged.
struct FileLayout {
  std::uint64_t stripped_end = 0;
  std::uint64_t next_to_read = 0;  // the first byte of the original not yet read
  std::uint64_t moved = 0;
  GapState gap = GapState::kClosed;
  // With a stale gap: how many of its first bytes do hold filler.
  std::uint64_t filled = 0;
  std::uint64_t length = 0;

  std::uint64_t GapBegin() const { return stripped_end + moved; }
  std::uint64_t GapEnd() const { return gap == GapState::kClosed ? GapBegin() : next_to_read + moved; }
  // True when the whole file has been stripped.
  bool Complete() const { return gap == GapState::kClosed && stripped_end == length; }
};

enum class PassStatus {
  kDone,     // the whole file is stripped
  kStopped,  // a stop signal ended the pass early
  kFailed,   // a failed call, or a check before the pass, ended it early
};

struct PassReport {
  PassStatus status = PassStatus::kDone;
  int signal_number = 0;  // the stop signal that ended the pass or came during its repair
  // Why the pass refused to start, when a check before it did ("the file is
  // larger than ..."); the file is then unchanged.
  std::string refusal;
  // The failure that ended the pass, if one did ("read", "write", "truncate",
  // "reserve", "sync"), and the one that ended the repair after it.
  const char* failed_call = nullptr;
  int error = 0;
  const char* repair_call = nullptr;
  int repair_error = 0;
  // Why the record's place could not be used, where that made "record" fail.
  std::string record_place_problem;
  bool changed = false;  // false: the file is byte for byte the original
  // The file keeps a progress record, which lets the next run finish the
  // strip exactly whatever the layout says of the gap.
  bool record_kept = false;
  std::uint64_t record_read_at = 0;  // where the kept record stands
  std::uint64_t record_write_at = 0;
  std::uint64_t record_original_length = 0;
  // Where its copy stands (the record's own, when copy_in_record), and how
  // long the file is with the copy areas it may keep.
  std::uint64_t record_copy_at = 0;
  std::uint64_t record_copy_length = 0;
  bool copy_in_record = false;
  std::uint64_t length_left = 0;
  // Another program cut the file under the pass, to this length: nothing
  // more was written or cut.
  bool cut_by_another = false;
  std::uint64_t length_found = 0;
  FileLayout layout;
};

}  // namespace quelbix
