// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/strip_repair.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quelbix {

namespace {

// The holes of [0, limit), front to back.
std::vector<ByteRange> HolesBelow(StripTarget& target, std::uint64_t limit) {
  std::vector<ByteRange> holes;
  std::uint64_t at = 0;
  while (at < limit) {
    const std::uint64_t hole = target.NextHole(at);
    if (hole >= limit) break;
    const std::uint64_t data = target.NextData(hole).value_or(target.Size());
    holes.push_back({hole, std::min(data, limit)});
    if (data <= hole) break;
    at = data;
  }
  return holes;
}

std::uint64_t DataBytesFrom(StripTarget& target, std::uint64_t from, std::uint64_t size) {
  std::uint64_t total = 0;
  std::uint64_t at = from;
  while (at < size) {
    const std::optional<std::uint64_t> data = target.NextData(at);
    if (!data || *data >= size) break;
    const std::uint64_t hole = std::max(target.NextHole(*data), *data + 1);
    total += std::min(hole, size) - *data;
    at = hole;
  }
  return total;
}

bool StopAtOnce(const StripOptions& options) {
  return options.stop != nullptr && options.stop->Urgent();
}

// Writes value over [offset, offset + length), a block at a time. Returns
// the bytes done and the errno that stopped it.
platform::IoResult WriteRepeated(StripTarget& target, std::uint8_t* buffer, std::size_t block_size,
                                 std::uint8_t value, std::uint64_t offset, std::uint64_t length) {
  std::memset(buffer, value, block_size);
  platform::IoResult done;
  while (done.bytes < length) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block_size, length - done.bytes));
    const platform::IoResult put = target.WriteAt(buffer, n, offset + done.bytes);
    done.bytes += put.bytes;
    if (!put.ok()) {
      done.error = put.error;
      break;
    }
  }
  return done;
}

void RecordRepairFailure(PassReport& report, const char* call, int error) {
  report.repair_call = call;
  report.repair_error = error;
}

// Moves the original's bytes from stripped_source + moved on down to
// stripped_end + moved, a block at a time, skipping holes. Returns false when
// it stopped before the end of the file (a failure, or an urgent stop).
bool MoveRestDown(StripTarget& target, std::uint8_t* buffer, std::size_t block_size,
                  const StripOptions& options, std::uint64_t size, PassReport& report) {
  FileLayout& layout = report.layout;
  const std::uint64_t gap = layout.stripped_source - layout.stripped_end;
  while (layout.stripped_source + layout.moved < size) {
    if (StopAtOnce(options)) return false;
    const std::uint64_t from = layout.stripped_source + layout.moved;
    const std::uint64_t to = from - gap;
    const std::uint64_t data = std::min(target.NextData(from).value_or(size), size);
    if (data > from) {
      // A hole in the rest. Only the part of its destination below the hole
      // itself needs zeroing; punching the whole destination keeps the file
      // sparse, and frees what was reserved there.
      const std::uint64_t length = data - from;
      const platform::IoResult zeroed =
          target.PunchHole(to, length) == 0
              ? platform::IoResult{static_cast<std::size_t>(length), 0}
              : WriteRepeated(target, buffer, block_size, 0, to, std::min(length, gap));
      report.changed = report.changed || zeroed.bytes > 0;
      if (!zeroed.ok()) {
        layout.moved += zeroed.bytes;
        RecordRepairFailure(report, "write", zeroed.error);
        return false;
      }
      layout.moved += length;
      continue;
    }
    const std::uint64_t hole = std::max(target.NextHole(from), from + 1);
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block_size, std::min(hole, size) - from));
    const platform::IoResult got = target.ReadAt(buffer, n, from);
    if (!got.ok()) {
      RecordRepairFailure(report, "read", got.error);
      return false;
    }
    if (got.bytes == 0) break;
    const platform::IoResult put = target.WriteAt(buffer, got.bytes, to);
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
void FillGap(StripTarget& target, const CharTable& table, std::uint8_t* buffer,
             std::size_t block_size, PassReport& report) {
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
  if (filler == 0 && target.PunchHole(begin, end - begin) == 0) return;
  const platform::IoResult put = WriteRepeated(target, buffer, block_size, filler, begin, end - begin);
  if (!put.ok()) {
    layout.gap = GapState::kStale;
    RecordRepairFailure(report, "write", put.error);
  }
}

}  // namespace

Reservation ReserveSpaceForKeptBytes(StripTarget& target, const CharTable& table) {
  Reservation reservation;
  const std::uint64_t size = target.Size();
  if (target.NextHole(0) >= size) return reservation;
  // Holes read as zeros; where NUL is dropped, the kept bytes fit in the data.
  const std::uint64_t limit = table[0] != 0 ? size : DataBytesFrom(target, 0, size);
  for (const ByteRange& hole : HolesBelow(target, limit)) {
    reservation.ranges.push_back(hole);
    const int error = target.Allocate(hole.begin, hole.end - hole.begin);
    if (error == 0) continue;
    // Zeros over zeros: punching gives the space back and changes no byte.
    for (const ByteRange& reserved : reservation.ranges)
      target.PunchHole(reserved.begin, reserved.end - reserved.begin);
    reservation.ranges.clear();
    if (error != EOPNOTSUPP) reservation.error = error;
    return reservation;
  }
  return reservation;
}

void RepairAfterStop(StripTarget& target, const CharTable& table, std::uint8_t* buffer,
                     std::size_t block_size, const StripOptions& options,
                     const Reservation& reservation, PassReport& report) {
  FileLayout& layout = report.layout;
  const std::uint64_t size = target.Size();
  layout.length = size;
  layout.gap = GapState::kClosed;
  if (layout.stripped_end == layout.stripped_source) return;
  layout.gap = GapState::kFilled;
  if (!StopAtOnce(options)) {
    if (options.on_long_repair) {
      const std::uint64_t to_move = DataBytesFrom(target, layout.stripped_source, size);
      if (to_move > options.long_repair_bytes) options.on_long_repair(to_move);
    }
    if (MoveRestDown(target, buffer, block_size, options, size, report)) {
      const std::uint64_t length = layout.stripped_end + layout.moved;
      const int error = target.Truncate(length);
      if (error == 0) {
        report.changed = true;
        layout.gap = GapState::kClosed;
        layout.length = length;
        return;
      }
      RecordRepairFailure(report, "truncate", error);
    }
  }
  FillGap(target, table, buffer, block_size, report);
  // The untouched rest keeps its holes: give back what it had reserved.
  for (const ByteRange& reserved : reservation.ranges) {
    const std::uint64_t begin = std::max(reserved.begin, layout.GapEnd());
    if (begin < reserved.end) target.PunchHole(begin, reserved.end - begin);
  }
}

}  // namespace quelbix
