// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/strip_pass.h"

#include <algorithm>
#include <memory>
#include <span>

#include "filter/strip_preflight.h"
#include "filter/strip_progress.h"
#include "filter/strip_repair.h"
#include "filter/strip_writes.h"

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

// A call that gave up because a stop signal came is a stop, not a failure.
void FailOrStop(PassReport& report, const char* call, int error, const StripOptions& options) {
  if (error == EINTR && StopRequested(options))
    report.status = PassStatus::kStopped;
  else
    Fail(report, call, error);
}

// Starts the write-back of what the pass wrote, every so many bytes.
class Writeback {
 public:
  Writeback(StripTarget& target, std::uint64_t every) : target_(target), every_(every) {}
  void WroteUpTo(std::uint64_t end) {
    if (end - from_ < every_) return;
    target_.StartWriteback(from_, end - from_);
    from_ = end;
  }

 private:
  StripTarget& target_;
  const std::uint64_t every_;
  std::uint64_t from_ = 0;
};

// A hole of the original at the read position: its zeros are dropped, or,
// where NUL is allowed, kept as a hole at the write position.
bool PassHole(StripTarget& target, const CharTable& table, const ByteRange& hole,
              const Preflight& pre, std::span<std::uint8_t> buffer, PassReport& report) {
  FileLayout& at = report.layout;
  const std::uint64_t length = hole.end - at.next_to_read;
  if (table[0] == 0) {
    at.next_to_read += length;
    return true;
  }
  if (at.stripped_end == at.next_to_read) {
    // In place: the hole stays one, and needs no reserved space.
    GiveBackReserved(target, pre.reserved, at.next_to_read, hole.end);
  } else {
    const platform::IoResult zeroed = ZeroRange(target, buffer, at.stripped_end, length);
    report.changed = true;
    if (!zeroed.ok()) {
      // Each zero written is one kept zero of the hole.
      Fail(report, "write", zeroed.error);
      at.stripped_end += zeroed.bytes;
      at.next_to_read += zeroed.bytes;
      return false;
    }
  }
  at.stripped_end += length;
  at.next_to_read += length;
  return true;
}

// The blocks of the pass, front to back. Returns true when it read to the
// end of the file, false when a stop or a failure ended it first.
bool StripBlocks(StripTarget& target, const CharTable& table, const StripOptions& options,
                 const Preflight& pre, std::span<std::uint8_t> block, std::span<std::uint8_t> kept,
                 PassReport& report) {
  FileLayout& at = report.layout;
  const StripKernel kernel = options.kernel.strip;
  Writeback writeback(target, options.writeback_bytes);
  ProgressReporter progress(options, pre.size);
  for (;;) {
    if (StopRequested(options)) {
      report.status = PassStatus::kStopped;
      return false;
    }
    progress.Reached(at.next_to_read);
    if (const ByteRange* hole = pre.holes.HoleAt(at.next_to_read)) {
      if (!PassHole(target, table, *hole, pre, block, report)) return false;
      continue;
    }
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(block.size(), pre.holes.NextHoleAfter(at.next_to_read) - at.next_to_read));
    const platform::IoResult got = target.ReadAt(block.data(), wanted, at.next_to_read);
    if (!got.ok()) {
      FailOrStop(report, "read", got.error, options);
      return false;
    }
    const std::size_t count = kernel(block.data(), got.bytes, kept.data(), table);
    // Until something has been dropped, a fully kept block already stands
    // where it belongs.
    const bool in_place = at.stripped_end == at.next_to_read && count == got.bytes;
    if (count > 0 && !in_place) {
      const platform::IoResult put = target.WriteAt(kept.data(), count, at.stripped_end);
      report.changed = report.changed || put.bytes > 0;
      if (!put.ok()) {
        // The bytes that made it are the stripped start of this block; the
        // block is untouched from its next allowed byte on.
        FailOrStop(report, "write", put.error, options);
        at.stripped_end += put.bytes;
        at.next_to_read += OffsetOfAllowed(block.data(), got.bytes, table, put.bytes);
        return false;
      }
      writeback.WroteUpTo(at.stripped_end + count);
    }
    at.next_to_read += got.bytes;
    at.stripped_end += count;
    // A file that ends on a block boundary ends with an empty read.
    if (got.bytes < wanted) return true;
  }
}

// After the last block: the cut, with the kept bytes on the disk before it
// and the new length after it. Returns false when the file still needs the
// repair. A file that had nothing to drop is neither cut nor synced.
bool FinishPass(StripTarget& target, PassReport& report) {
  FileLayout& at = report.layout;
  if (at.stripped_end == at.next_to_read) {
    at.length = at.stripped_end;
    return true;
  }
  const CutResult cut = CutDurably(target, at.stripped_end);
  if (!cut.cut) {
    Fail(report, cut.failed_call, cut.error);
    return false;
  }
  report.changed = true;
  at.length = at.stripped_end;
  // Cut, but its length may not be on the disk yet: said, and not a success.
  if (cut.failed_call != nullptr) Fail(report, cut.failed_call, cut.error);
  return true;
}

}  // namespace

std::size_t OffsetOfAllowed(const std::uint8_t* block, std::size_t n, const CharTable& table,
                            std::size_t index) {
  for (std::size_t offset = 0; offset < n; ++offset)
    if (table[block[offset]] != 0 && index-- == 0) return offset;
  return n;
}

PassReport StripPass(StripTarget& target, const CharTable& table, const StripOptions& options) {
  PassReport report;
  const Preflight pre = PrepareForPass(target, table);
  if (!pre.ok()) {
    report.status = PassStatus::kStopped;
    report.refusal = pre.refusal;
    report.failed_call = pre.failed_call;
    report.error = pre.error;
    report.layout.length = pre.size;
    return report;
  }
  // The block stays as read beside its kept bytes: a write that fails half
  // way needs it to tell which of its bytes are still in place. A small file
  // gets a small buffer: fresh memory costs start-up time.
  const std::size_t block_size = static_cast<std::size_t>(
      std::min<std::uint64_t>(options.block_size, std::max<std::uint64_t>(pre.size, 1)));
  const std::unique_ptr<std::uint8_t[]> buffers(new std::uint8_t[2 * block_size]);
  const std::span<std::uint8_t> block(buffers.get(), block_size);
  const std::span<std::uint8_t> kept(buffers.get() + block_size, block_size);

  if (!StripBlocks(target, table, options, pre, block, kept, report) || !FinishPass(target, report))
    RepairAfterStop(target, table, block, options, pre, report);
  // Also a signal that came during the repair is named.
  if (StopRequested(options)) report.signal_number = options.stop->signal_number;
  return report;
}

}  // namespace quelbix
