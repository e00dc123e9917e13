// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/strip_pass.h"

#include <memory>

#include "filter/strip_dispatch.h"
#include "filter/strip_repair.h"

namespace quelbix {

namespace {

bool StopRequested(const StripOptions& options) {
  return options.stop != nullptr && options.stop->Requested();
}

void Fail(PassReport& report, const char* call, int error) {
  report.status = PassStatus::kStopped;
  report.failed_call = call;
  report.error = error;
}

}  // namespace

std::size_t OffsetOfAllowed(const std::uint8_t* block, std::size_t n, const CharTable& table,
                            std::size_t index) {
  for (std::size_t offset = 0; offset < n; ++offset)
    if (table[block[offset]] != 0 && index-- == 0) return offset;
  return n;
}

PassReport StripPass(StripTarget& target, const CharTable& table, const StripOptions& options) {
  const StripKernel kernel = options.kernel ? options.kernel : ActiveKernel().kernel;
  const std::size_t block_size = options.block_size;
  // The block stays as read beside its kept bytes: a write that fails half
  // way needs it to tell which of its bytes are still in place.
  const std::unique_ptr<std::uint8_t[]> buffers(new std::uint8_t[2 * block_size]);
  std::uint8_t* const block = buffers.get();
  std::uint8_t* const kept = block + block_size;

  PassReport report;
  // stripped_source is the first byte not yet read, stripped_end where the
  // next kept byte goes.
  FileLayout& at = report.layout;
  const Reservation reservation = ReserveSpaceForKeptBytes(target, table);
  if (reservation.error != 0) {
    Fail(report, "reserve", reservation.error);
    at.length = target.Size();
    return report;
  }
  bool reached_end = false;
  for (;;) {
    if (StopRequested(options)) {
      report.status = PassStatus::kStopped;
      report.signal_number = options.stop->signal_number;
      break;
    }
    const platform::IoResult got = target.ReadAt(block, block_size, at.stripped_source);
    if (!got.ok()) {
      Fail(report, "read", got.error);
      break;
    }
    const std::size_t count = kernel(block, got.bytes, kept, table);
    // Until something has been dropped, a fully kept block already stands
    // where it belongs.
    const bool in_place = at.stripped_end == at.stripped_source && count == got.bytes;
    if (count > 0 && !in_place) {
      const platform::IoResult put = target.WriteAt(kept, count, at.stripped_end);
      report.changed = report.changed || put.bytes > 0;
      if (!put.ok()) {
        // The bytes that made it are the stripped start of this block; the
        // block is untouched from its next allowed byte on.
        Fail(report, "write", put.error);
        at.stripped_end += put.bytes;
        at.stripped_source += OffsetOfAllowed(block, got.bytes, table, put.bytes);
        break;
      }
    }
    at.stripped_source += got.bytes;
    at.stripped_end += count;
    // A file that is a multiple of block_size long ends with an empty read.
    if (got.bytes < block_size) {
      reached_end = true;
      break;
    }
  }
  if (reached_end) {
    const int error = target.Truncate(at.stripped_end);
    if (error == 0) {
      report.changed = report.changed || at.stripped_end != at.stripped_source;
      at.length = at.stripped_end;
      return report;
    }
    Fail(report, "truncate", error);
  }
  RepairAfterStop(target, table, block, block_size, options, reservation, report);
  return report;
}

}  // namespace quelbix
