// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// One in-place pass over a file: each block's allowed bytes are written back
// behind the read position, then the file is cut to them.
//
// Whatever stops the pass early (a stop signal, a failed read, write or cut,
// no space), the allowed bytes of the file, in order, stay exactly those of
// the original. The pass first tries to close the gap between the stripped
// part and the unread rest by moving the rest down; where that cannot be
// finished, or a second stop signal asks to stop at once, it turns the gap
// into bytes the table does not allow, which a later run removes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "filter/char_table.h"
#include "filter/strip_kernel.h"
#include "filter/strip_target.h"
#include "platform/stop_signals.h"

namespace quelbix {

struct StripOptions {
  // Tuned with scripts/bench --sweep (256 MiB page-cached files, AVX-512
  // kernel): 128 KiB to 1 MiB measure within noise of each other, 64 KiB
  // and below pay for the extra calls (+15-25%), 2 MiB and up for leaving
  // the L2 cache. 256 KiB keeps the block in L2 also on CPUs with 512 KiB of
  // it, and the memory small; StripFile shrinks it to the size of a smaller
  // file.
  std::size_t block_size = 256 << 10;
  StripKernel kernel = nullptr;  // null: the dispatched one
  const platform::StopRequest* stop = nullptr;
  // Told how many bytes of data are left to move before a repair that moves
  // more than long_repair_bytes, so the user can be warned.
  std::function<void(std::uint64_t bytes_to_move)> on_long_repair;
  std::uint64_t long_repair_bytes = std::uint64_t{64} << 20;
};

enum class GapState {
  kClosed,  // no gap: the parts below follow each other directly
  kFilled,  // the gap holds only bytes the table does not allow
  kStale,   // the gap could not be filled and may repeat allowed bytes
};

// What the file holds once the pass is over, front to back:
//   [0, stripped_end)  the allowed bytes of the original's first
//                      stripped_source bytes;
//   moved bytes        the original's bytes from stripped_source on,
//                      unchanged, moved down;
//   the gap            stripped_source - stripped_end bytes, unless closed;
//   to length          the rest of the original, unchanged.
struct FileLayout {
  std::uint64_t stripped_end = 0;
  std::uint64_t stripped_source = 0;
  std::uint64_t moved = 0;
  GapState gap = GapState::kClosed;
  std::uint64_t length = 0;

  std::uint64_t GapBegin() const { return stripped_end + moved; }
  std::uint64_t GapEnd() const {
    return gap == GapState::kClosed ? GapBegin() : stripped_source + moved;
  }
  // True when the whole file has been stripped.
  bool Complete() const { return gap == GapState::kClosed && stripped_end == length; }
};

enum class PassStatus { kDone, kStopped };

struct PassReport {
  PassStatus status = PassStatus::kDone;
  int signal_number = 0;  // the stop signal that ended the pass, if one did
  // The failure that ended the pass, if one did ("read", "write", "truncate",
  // "reserve"), and the one that ended the repair after it.
  const char* failed_call = nullptr;
  int error = 0;
  const char* repair_call = nullptr;
  int repair_error = 0;
  bool changed = false;  // false: the file is byte for byte the original
  FileLayout layout;
};

PassReport StripPass(StripTarget& target, const CharTable& table, const StripOptions& options);

// The offset in block[0, n) of its allowed byte number `index` (0-based), or
// n when it has no more than index allowed bytes.
std::size_t OffsetOfAllowed(const std::uint8_t* block, std::size_t n, const CharTable& table,
                            std::size_t index);

}  // namespace quelbix
