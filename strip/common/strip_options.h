// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// How a strip runs: its kernel, its block and copy sizes, how it is stopped,
// and whom it tells how far it has come.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/stop_signals.h"
#include "strip/kernels/block_kernels.h"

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
  // The file is UTF-8 text: its well-formed characters are kept (but the C1
  // controls), its ill-formed bytes dropped, and the set applies to bytes
  // below 0x80 (strip/kernels/utf8_kernels.h).
  bool utf8 = false;
  std::size_t block_size = kDefaultBlockSize;
  // Written-back every so many bytes as the pass goes, so that the sync
  // before the cut waits only for the tail.
  std::uint64_t writeback_bytes = std::uint64_t{8} << 20;
  const platform::StopRequest* stop = nullptr;
  // Reads the next blocks on a second thread while this one filters and
  // writes; off, each block is read, then filtered and written.
  bool read_ahead = true;
  // Each copy area at the file's end holds this much of the original: the
  // bytes a write reaches before the pass has read them, kept for the next
  // run until the progress record has moved past them. At least a block.
  std::uint64_t copy_area_bytes = 256 << 10;
  // The same on a disk, where each new record costs a sync: larger
  // copies let a record cover more writes while the gap is small.
  std::uint64_t durable_copy_area_bytes = std::uint64_t{8} << 20;
  // Told how many bytes of data are left to move before a repair that moves
  // more than long_repair_bytes, so the user can be warned.
  std::function<void(std::uint64_t bytes_to_move)> on_long_repair;
  std::uint64_t long_repair_bytes = std::uint64_t{64} << 20;
  // Told, every progress_bytes of the original done, how far the pass or
  // the repair has come: bytes done of all.
  std::function<void(std::uint64_t done, std::uint64_t total)> on_progress;
  std::uint64_t progress_bytes = std::uint64_t{4} << 20;
  // How long the file's own lock is waited for (none: without time-out),
  // and who is told once that wait passes a second.
  std::optional<std::chrono::steady_clock::duration> lock_wait;
  std::function<void()> on_long_lock_wait;
};

}  // namespace quelbix
