// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/strip_repair.h"

#include <algorithm>

#include "filter/strip_progress.h"
#include "filter/strip_writes.h"

namespace quelbix {

namespace {

bool StopAtOnce(const StripOptions& options) {
  return options.stop != nullptr && options.stop->Urgent();
}

void RecordRepairFailure(PassReport& report, const char* call, int error) {
  report.repair_call = call;
  report.repair_error = error;
}

// Moves the original's bytes from next_to_read + moved on down to
// stripped_end + moved, a block at a time, skipping the holes the map knows.
// Returns false when it stopped before the end of the file (a failure, or an
// urgent stop).
bool MoveRestDown(StripTarget& target, std::span<std::uint8_t> buffer, const StripOptions& options,
                  const HoleMap& holes, std::uint64_t size, PassReport& report) {
  FileLayout& layout = report.layout;
  const std::uint64_t gap = layout.next_to_read - layout.stripped_end;
  ProgressReporter progress(options, size);
  while (layout.next_to_read + layout.moved < size) {
    if (StopAtOnce(options)) return false;
    const std::uint64_t from = layout.next_to_read + layout.moved;
    const std::uint64_t to = from - gap;
    progress.Reached(from);
    if (const ByteRange* hole = holes.HoleAt(from)) {
      // A hole in the rest. Punching its whole destination keeps the file
      // sparse; written zeros are needed only below the hole itself.
      const std::uint64_t length = std::min(hole->end, size) - from;
      const platform::IoResult zeroed =
          target.PunchHole(to, length) == 0 ? platform::IoResult{static_cast<std::size_t>(length), 0}
                       : WriteRepeated(target, buffer, 0, to, std::min(length, gap));
      report.changed = true;
      if (!zeroed.ok()) {
        layout.moved += zeroed.bytes;
        RecordRepairFailure(report, "write", zeroed.error);
        return false;
      }
      layout.moved += length;
      continue;
    }
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer.size(), std::min(holes.NextHoleAfter(from), size) - from));
    const platform::IoResult got = target.ReadAt(buffer.data(), n, from);
    if (!got.ok()) {
      RecordRepairFailure(report, "read", got.error);
      return false;
    }
    if (got.bytes == 0) break;
    const platform::IoResult put = WriteFreeingSpace(target, buffer.data(), got.bytes, to);
    report.changed = report.changed || put.bytes > 0;
    layout.moved += put.bytes;
    if (!put.ok()) {
      RecordRepairFailure(report, "write", put.error);
      return false;
    }
  }
  return true;
}

// Turns the gap into bytes the table drops: a punched hole where NUL is
// dropped, else the lowest dropped value written over it.
void FillGap(StripTarget& target, const CharTable& table, std::span<std::uint8_t> buffer,
             PassReport& report) {
  FileLayout& layout = report.layout;
  layout.gap = GapState::kFilled;
  const std::uint64_t begin = layout.GapBegin();
  const std::uint64_t end = layout.GapEnd();
  if (begin == end) return;
  report.changed = true;
  const auto dropped = std::find(table.begin(), table.end(), 0);
  // Nothing is ever dropped with such a table, so no gap can arise.
  if (dropped == table.end()) return;
  const auto filler = static_cast<std::uint8_t>(dropped - table.begin());
  const platform::IoResult put = filler == 0 ? ZeroRange(target, buffer, begin, end - begin)
                                             : WriteRepeated(target, buffer, filler, begin, end - begin);
  if (!put.ok()) {
    layout.gap = GapState::kStale;
    layout.filled = put.bytes;
    RecordRepairFailure(report, "write", put.error);
  }
}

// Moves the rest down and cuts the file. Returns true when the gap is closed.
bool CloseGap(StripTarget& target, std::span<std::uint8_t> buffer, const StripOptions& options,
              const Preflight& pre, std::uint64_t size, PassReport& report) {
  FileLayout& layout = report.layout;
  if (options.on_long_repair) {
    const std::uint64_t to_move = pre.holes.DataBytesIn(layout.next_to_read, size);
    if (to_move > options.long_repair_bytes) options.on_long_repair(to_move);
  }
  if (!MoveRestDown(target, buffer, options, pre.holes, size, report)) return false;
  const std::uint64_t length = layout.stripped_end + layout.moved;
  const CutResult cut = CutDurably(target, length);
  if (!cut.cut) {
    RecordRepairFailure(report, cut.failed_call, cut.error);
    return false;
  }
  if (cut.failed_call != nullptr) RecordRepairFailure(report, cut.failed_call, cut.error);
  report.changed = true;
  layout.gap = GapState::kClosed;
  layout.length = length;
  return true;
}

}  // namespace

void RepairAfterStop(StripTarget& target, const CharTable& table, std::span<std::uint8_t> buffer,
                     const StripOptions& options, const Preflight& pre, PassReport& report) {
  FileLayout& layout = report.layout;
  // The length is read again, for what was appended meanwhile; when it
  // cannot be read, nothing is moved or cut, and the message goes by the
  // length the pass started with.
  const platform::Position size = target.Size();
  layout.length = size.ok() ? size.value : pre.size;
  layout.gap = GapState::kClosed;
  if (layout.stripped_end != layout.next_to_read) {
    if (!size.ok())
      RecordRepairFailure(report, "fstat", size.error);
    else if (!StopAtOnce(options) && CloseGap(target, buffer, options, pre, size.value, report))
      return;
    FillGap(target, table, buffer, report);
  }
  // The untouched rest keeps its holes: give back what it had reserved.
  GiveBackReserved(target, pre.reserved, layout.GapEnd(), layout.length);
}

}  // namespace quelbix
