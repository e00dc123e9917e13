// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What the strip pass and its repair share: the options of a pass, the
// layout of the file it leaves, and its report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "filter/kernels/strip_kernel.h"
#include "platform/stop_signals.h"

namespace quelbix {

// Tuned with scripts/bench --sweep (256 MiB page-cached files, AVX-512
// kernel): 128 KiB to 1 MiB measure within noise of each other, 64 KiB and
// below pay for the extra calls (+15-25%), 2 MiB and up for leaving the L2
// cache. 256 KiB keeps the block in L2 also on CPUs with 512 KiB of it, and
// the memory small; the pass shrinks it to the size of a smaller file.
inline constexpr std::size_t kDefaultBlockSize = 256 << 10;

struct StripOptions {
  // The kernel the run chose once; the pass uses it as it is.
  explicit StripOptions(const KernelInfo& run_kernel) : kernel(run_kernel) {}

  const KernelInfo& kernel;
  std::size_t block_size = kDefaultBlockSize;
  // Written-back every so many bytes as the pass goes, so that the sync
  // before the cut waits only for the tail.
  std::uint64_t writeback_bytes = std::uint64_t{8} << 20;
  const platform::StopRequest* stop = nullptr;
  // Told how many bytes of data are left to move before a repair that moves
  // more than long_repair_bytes, so the user can be warned.
  std::function<void(std::uint64_t bytes_to_move)> on_long_repair;
  std::uint64_t long_repair_bytes = std::uint64_t{64} << 20;
  // Told, every progress_bytes of the original done, how far the pass or
  // the repair has come: bytes done of all.
  std::function<void(std::uint64_t done, std::uint64_t total)> on_progress;
  std::uint64_t progress_bytes = std::uint64_t{4} << 20;
};

struct ByteRange {
  std::uint64_t begin;
  std::uint64_t end;
  std::uint64_t size() const { return end - begin; }
};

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
  std::uint64_t GapEnd() const {
    return gap == GapState::kClosed ? GapBegin() : next_to_read + moved;
  }
  // True when the whole file has been stripped.
  bool Complete() const { return gap == GapState::kClosed && stripped_end == length; }
};

enum class PassStatus { kDone, kStopped };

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
  bool changed = false;  // false: the file is byte for byte the original
  FileLayout layout;
};

}  // namespace quelbix
