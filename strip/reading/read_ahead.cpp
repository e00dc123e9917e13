// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/reading/read_ahead.h"

#include <cassert>
#include <cerrno>

#include "platform/stop_signals.h"
#include "platform/thread_signals.h"

namespace quelbix {

ReadAhead::ReadAhead(StripTarget& target, HoleCursor& holes, ByteRange range, std::size_t block_size, Filter filter)
    : target_(target), holes_(holes), range_(range), filter_(filter), stops_at_start_(platform::StopSignalCount()) {
  for (Slot& slot : slots_) {
    slot.buffer = std::make_unique<platform::IoBuffer>(block_size);
    if (filter_.kernel) slot.kept_buffer = std::make_unique<platform::IoBuffer>(block_size);
  }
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
  if (filled_ - released_ == kSlots) {
    while (!stopping_ && filled_ - released_ > kSlots / 2)
      if (!FilterOneAhead(hold)) changed_.wait(hold);
  }
  return !stopping_;
}

bool ReadAhead::FilterOneAhead(std::unique_lock<std::mutex>& hold) {
  if (!filter_.kernel) return false;
  for (std::size_t n = filled_; n > taken_; --n) {
    Slot& slot = slots_[(n - 1) % kSlots];
    if (slot.kept != Kept::kNone || slot.piece.kind != Piece::Kind::kData) continue;
    slot.kept = Kept::kBeingMade;
    // A pass that comes to the block meanwhile waits for its kept bytes; the
    // slot is not read into again before the pass lets go of it.
    hold.unlock();
    const std::size_t count =
        filter_.kernel(slot.piece.data.data(), slot.piece.data.size(), slot.kept_buffer->data(), *filter_.table);
    hold.lock();
    slot.kept_count = count;
    slot.kept = Kept::kMade;
    ++filtered_;
    changed_.notify_all();
    return true;
  }
  return false;
}

void ReadAhead::Read() {
  ReadAll();
  std::unique_lock<std::mutex> hold(lock_);
  // The last blocks, while the pass catches up.
  while (!stopping_ && FilterOneAhead(hold)) {
  }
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
      slot.piece = {
          .kind = Piece::Kind::kFailed, .offset = offset, .data = {}, .hole = {0, 0}, .error = EINTR, .kept = {}};
    } else {
      slot.piece = ReadPiece(target_, holes_, offset, range_.end, slot.buffer->span());
    }
    slot.kept = Kept::kNone;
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

std::size_t ReadAhead::FilteredAhead() {
  const std::lock_guard<std::mutex> hold(lock_);
  return filtered_;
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
  Slot& slot = slots_[taken_ % kSlots];
  ++taken_;
  Piece& piece = slot.piece;
  piece.kept.reset();
  // Half filtered already: waiting is quicker than filtering it again, and
  // bounded, since filtering never waits.
  changed_.wait(hold, [&slot] { return slot.kept != Kept::kBeingMade; });
  if (slot.kept == Kept::kMade) piece.kept = slot.kept_buffer->span().first(slot.kept_count);
  assert(piece.offset == offset);
  (void)offset;
  return piece;
}

}  // namespace quelbix
