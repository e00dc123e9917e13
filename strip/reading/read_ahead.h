// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Reads the pass's pieces ahead of it on a second thread, so that reading a
// block overlaps with filtering and writing the one before it.
//
// The reader only reads, and only at or after the piece the pass holds,
// while the pass writes below that piece's end: the two never meet, and the
// progress record's order rules, which are about writes, are the pass's
// alone. The reader blocks every signal, so stop signals reach the pass's
// thread; once one has come it begins no more reads, and one that waits is
// woken. The pass destroys the reader before it starts any repair.
//
// Where the pass is the slower of the two (a kernel slower than the reads),
// the reader would wait for a free slot: it filters blocks read ahead
// instead, newest first, into a buffer of their own. The pass takes those
// kept bytes when it comes to the block (waiting for a block half filtered),
// and filters the block itself otherwise; the block as read stays beside
// them, for a write that fails half way.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/io_buffer.h"
#include "platform/thread_signals.h"
#include "strip/kernels/block_kernels.h"
#include "strip/reading/block_source.h"

namespace quelbix {

class ReadAhead final : public BlockSource {
 public:
  // Starts the reader at begin. Throws std::system_error when no thread can
  // be started (a process limit); the pass then reads by itself.
  // With a filter's kernel, the reader also filters blocks while it would wait.
  struct Filter {
    StripKernel kernel;
    const CharTable* table;
  };
  ReadAhead(StripTarget& target, HoleCursor& holes, ByteRange range, std::size_t block_size, Filter filter);
  // Stops the reader and waits for it.
  ~ReadAhead() override;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  const Piece& PieceAt(std::uint64_t offset) override;
  // How many blocks the reader has filtered so far.
  std::size_t FilteredAhead();

 private:
  // Blocks read but not yet handed on, plus the one the pass holds.
  static constexpr std::size_t kSlots = 6;
  static constexpr std::chrono::milliseconds kStopLookInterval{10};
  enum class Kept { kNone, kBeingMade, kMade };
  struct Slot {
    Piece piece;
    std::unique_ptr<platform::IoBuffer> buffer;
    std::unique_ptr<platform::IoBuffer> kept_buffer;  // with a filter only
    Kept kept = Kept::kNone;
    std::size_t kept_count = 0;
  };

  // The thread: reads, then says it is done.
  void Read();
  void ReadAll();
  bool WaitForFreeSlot();
  // Filters the newest block read that the pass has not taken and nobody
  // filtered; false when there is none. Called, and returns, with hold held.
  bool FilterOneAhead(std::unique_lock<std::mutex>& hold);

  StripTarget& target_;
  HoleCursor& holes_;
  const ByteRange range_;
  const Filter filter_;
  std::array<Slot, kSlots> slots_;
  std::mutex lock_;
  std::condition_variable changed_;
  // Counted from the start: pieces read, and pieces the pass let go of.
  std::size_t filled_ = 0;
  std::size_t released_ = 0;
  std::size_t taken_ = 0;
  std::size_t filtered_ = 0;
  bool stopping_ = false;
  bool done_ = false;
  const int stops_at_start_;
  // Before the reader, which it must outlive.
  const platform::WakeUpSignal wake_up_;
  std::thread reader_;
};

}  // namespace quelbix
