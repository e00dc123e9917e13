// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What the pass and its repair work with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "settings/char_table.h"
#include "strip/common/strip_options.h"
#include "strip/common/strip_target.h"
#include "strip/pass/preflight.h"
#include "strip/record/record_journal.h"

namespace quelbix {

struct PassContext {
  StripTarget& target;
  const CharTable& table;
  const StripOptions& options;
  Preflight& pre;                  // its hole cursor and reservation move on with the pass
  std::span<std::uint8_t> buffer;  // the block as read
  StripJournal& journal;
  PassReport& report;

  bool StopRequested() const {
    platform::NoteHeldStopSignals();
    return StopRequestedAlready();
  }
  // The same, without looking for held signals.
  bool StopRequestedAlready() const { return options.stop != nullptr && options.stop->Requested(); }
  // A second signal: the user wants out now, not a tidy finish.
  bool StopAtOnce() const { return options.stop != nullptr && options.stop->Urgent(); }
  // The allowed bytes of in, in order, to out (room for in.size() bytes), by
  // the run's kernel; returns how many.
  std::size_t Strip(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    return options.kernel.strip(in.data(), in.size(), out.data(), table);
  }
  // The same for the whole of a file, in the run's mode.
  std::size_t StripAll(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) const {
    if (options.utf8) return options.kernel.utf8_strip(in.data(), in.size(), out.data(), table, true).kept;
    return Strip(in, out);
  }
  // The end of the original: what lies beyond it is the pass's own copy.
  std::uint64_t end() const { return pre.size; }
  // Another program made the file shorter than the pass found it, length
  // long: nothing more is written or cut.
  void NoteCutByAnother(std::uint64_t length) const {
    if (report.status == PassStatus::kDone) report.status = PassStatus::kFailed;
    report.cut_by_another = true;
    report.length_found = length;
  }
};

}  // namespace quelbix
