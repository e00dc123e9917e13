// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/block_source.h"

#include <algorithm>

namespace quelbix {

namespace {

struct Stretch {
  std::uint64_t end = 0;
  std::size_t holes = 0;
  ByteRange hole_at_start{0, 0};  // where end is offset
};

// How far data read at offset reaches, up to most: to the first hole that is
// long, reaches past most or finds the room full. The short holes before it
// are read with the data, and listed in room.
Stretch DataStretch(HoleCursor& holes, std::uint64_t offset, std::uint64_t most, std::span<ByteRange> room) {
  Stretch stretch;
  std::uint64_t at = offset;
  while (true) {
    const std::uint64_t next = std::min(holes.NextHoleAfter(at), most);
    if (next >= most) break;
    const std::optional<ByteRange> hole = holes.HoleAt(next);
    // None: the end of what the cursor knew, past which it reads on.
    if (!hole) {
      at = next;
      continue;
    }
    if (hole->end - hole->begin >= kShortestHoleToSkip || hole->end > most || stretch.holes == room.size()) {
      stretch.end = std::max(hole->begin, offset);
      stretch.hole_at_start = *hole;
      return stretch;
    }
    room[stretch.holes++] = {std::max(hole->begin, offset), hole->end};
    at = hole->end;
  }
  stretch.end = most;
  return stretch;
}

}  // namespace

Piece ReadPiece(StripTarget& target, HoleCursor& holes, std::uint64_t offset, std::uint64_t file_end,
                std::span<std::uint8_t> buffer, std::span<ByteRange> holes_room) {
  Piece piece;
  piece.offset = offset;
  const std::uint64_t most = std::min<std::uint64_t>(file_end, offset + buffer.size());
  const Stretch stretch = DataStretch(holes, offset, most, holes_room);
  if (stretch.end == offset) {
    piece.kind = Piece::Kind::kHole;
    piece.hole = {offset, std::min(stretch.hole_at_start.end, file_end)};
    return piece;
  }
  const auto wanted = static_cast<std::size_t>(stretch.end - offset);
  const platform::IoResult got = target.ReadAt(buffer.data(), wanted, offset);
  piece.data = buffer.first(got.bytes);
  piece.holes_within = holes_room.first(stretch.holes);
  if (!got.ok()) {
    piece.kind = Piece::Kind::kFailed;
    piece.error = got.error;
  } else if (got.bytes < wanted) {
    piece.kind = Piece::Kind::kShort;
  }
  return piece;
}

}  // namespace quelbix
