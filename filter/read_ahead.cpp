// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/read_ahead.h"

#include <cassert>
#include <cerrno>

#include "platform/stop_signals.h"
#include "platform/thread_signals.h"

namespace quelbix {

ReadAhead::ReadAhead(StripTarget& target, HoleCursor& holes, ByteRange range, std::size_t block_size)
    : target_(target),
      holes_(holes),
      range_(range),
      stops_at_start_(platform::StopSignalCount()) {
  for (Slot& slot : slots_) slot.buffer = std::make_unique<platform::IoBuffer>(block_size);
  // Started with every signal blocked, so that none can reach the new thread
  // before it blocks them all itself.
  const platform::AllSignalsBlocked blocked;
  reader_ = std::thread([this] {
    platform::BlockAllSignalsButWakeUp();
    Read();
  });
}

ReadAhead::~ReadAhead() {
  std::unique_lock<std::mutex> hold(lock_);
  stopping_ = true;
  changed_.notify_all();
  // A read that waits is woken until the reader is out.
  while (!changed_.wait_for(hold, kStopLookInterval, [this] { return done_; }))
    platform::WakeUp(reader_.native_handle());
  hold.unlock();
  reader_.join();
}

bool ReadAhead::WaitForFreeSlot() {
  std::unique_lock<std::mutex> hold(lock_);
  // A full ring is let half empty before the reader goes on: fewer waits
  // and wake-ups, each of which costs far more than a block's bookkeeping.
  if (filled_ - released_ == kSlots)
    changed_.wait(hold, [this] { return stopping_ || filled_ - released_ <= kSlots / 2; });
  return !stopping_;
}

void ReadAhead::Read() {
  ReadAll();
  const std::lock_guard<std::mutex> hold(lock_);
  done_ = true;
  changed_.notify_all();
}

void ReadAhead::ReadAll() {
  std::uint64_t offset = range_.begin;
  while (offset < range_.end && WaitForFreeSlot()) {
    // The pass holds only slots below filled_: this one is the reader's alone.
    Slot& slot = slots_[filled_ % kSlots];
    if (platform::StopSignalCount() != stops_at_start_) {
      // The pass stops at its next block: no read that may wait is begun.
      slot.piece = {.kind = Piece::Kind::kFailed, .offset = offset, .data = {}, .hole = {0, 0}, .error = EINTR};
    } else {
      slot.piece = ReadPiece(target_, holes_, offset, range_.end, slot.buffer->span());
    }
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
  if (filled_ - released_ <= kSlots / 2) changed_.notify_all();
  // A read that waits (a stuck network or FUSE file system) is woken once a
  // stop signal has come, again and again, as a read of the pass's own
  // thread would be ended by the signal itself.
  while (!changed_.wait_for(hold, kStopLookInterval, [this] { return filled_ > taken_; }))
    if (platform::StopSignalCount() != stops_at_start_) platform::WakeUp(reader_.native_handle());
  const Piece& piece = slots_[taken_ % kSlots].piece;
  ++taken_;
  assert(piece.offset == offset);
  (void)offset;
  return piece;
}

}  // namespace quelbix
