// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/read_ahead.h"

#include <cassert>

#include "platform/thread_signals.h"

namespace quelbix {

ReadAhead::ReadAhead(StripTarget& target, const HoleMap& holes, ByteRange range, std::size_t block_size)
    : target_(target), holes_(holes), range_(range), block_size_(block_size) {
  for (Slot& slot : slots_) slot.buffer.reset(new std::uint8_t[block_size]);
  // Started with every signal blocked, so that none can reach the new thread
  // before it blocks them all itself.
  const platform::AllSignalsBlocked blocked;
  reader_ = std::thread([this] {
    platform::BlockAllSignalsInThisThread();
    ReadAll();
  });
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  reader_.join();
}

bool ReadAhead::WaitForFreeSlot() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return stopping_ || filled_ - released_ < kSlots; });
  return !stopping_;
}

void ReadAhead::ReadAll() {
  std::uint64_t offset = range_.begin;
  while (offset < range_.end && WaitForFreeSlot()) {
    // The pass holds only slots below filled_: this one is the reader's alone.
    Slot& slot = slots_[filled_ % kSlots];
    slot.piece = ReadPiece(target_, holes_, offset, range_.end, std::span(slot.buffer.get(), block_size_));
    offset = slot.piece.end();
    const bool last = slot.piece.EndsReading();
    {
      const std::lock_guard<std::mutex> hold(lock_);
      ++filled_;
    }
    changed_.notify_all();
    if (last) return;
  }
}

const Piece& ReadAhead::PieceAt(std::uint64_t offset) {
  std::unique_lock<std::mutex> hold(lock_);
  // The piece handed out before is no longer needed.
  released_ = taken_;
  changed_.notify_all();
  changed_.wait(hold, [this] { return filled_ > taken_; });
  const Piece& piece = slots_[taken_ % kSlots].piece;
  ++taken_;
  assert(piece.offset == offset);
  (void)offset;
  return piece;
}

}  // namespace quelbix
