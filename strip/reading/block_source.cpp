// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/reading/block_source.h"

#include <algorithm>

namespace quelbix {

namespace {

// Where data read at offset ends, up to most: at the first hole the cursor
// tells. Past the end of what it knew, it reads on.
std::uint64_t DataEnd(HoleCursor& holes, std::uint64_t offset, std::uint64_t most) {
  for (std::uint64_t at = offset;;) {
    const std::uint64_t next = std::min(holes.NextHoleAfter(at), most);
    if (next >= most || holes.HoleAt(next)) return next;
    at = next;
  }
}

}  // namespace

Piece ReadPiece(StripTarget& target, HoleCursor& holes, std::uint64_t offset, std::uint64_t file_end,
                std::span<std::uint8_t> buffer) {
  Piece piece;
  piece.offset = offset;
  if (const std::optional<ByteRange> hole = holes.HoleAt(offset)) {
    piece.kind = Piece::Kind::kHole;
    piece.hole = {offset, std::min(hole->end, file_end)};
    return piece;
  }
  const std::uint64_t most = std::min<std::uint64_t>(file_end, offset + buffer.size());
  const auto wanted = static_cast<std::size_t>(DataEnd(holes, offset, most) - offset);
  const platform::IoResult got = target.ReadAt(buffer.data(), wanted, offset);
  piece.data = buffer.first(got.bytes);
  if (!got.ok()) {
    piece.kind = Piece::Kind::kFailed;
    piece.error = got.error;
  } else if (got.bytes < wanted) {
    piece.kind = Piece::Kind::kShort;
  }
  return piece;
}

}  // namespace quelbix
