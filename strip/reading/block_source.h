// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Where the pass gets what lies at its read position: the next block of
// data, or a hole, read either when the pass asks (DirectReads) or ahead of
// it on a second thread (strip/reading/read_ahead.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "strip/common/byte_range.h"
#include "strip/common/strip_target.h"
#include "strip/reading/hole_cursor.h"

namespace quelbix {

struct Piece {
  enum class Kind {
    kData,    // data: a block read in full
    kHole,    // hole: a hole of the original
    kFailed,  // the read failed with error
    kShort,   // the file ended after data: another program cut it
  };
  Kind kind = Kind::kData;
  std::uint64_t offset = 0;
  std::span<const std::uint8_t> data;
  ByteRange hole{0, 0};
  int error = 0;
  // Data only: the kept bytes of data, where the reader made them already.
  std::optional<std::span<const std::uint8_t>> kept;

  // Where the piece after it begins; pieces that end the reading have none.
  std::uint64_t end() const { return kind == Kind::kHole ? hole.end : offset + data.size(); }
  bool EndsReading() const { return kind == Kind::kFailed || kind == Kind::kShort; }
};

// The piece of [offset, file_end) at offset, by holes (which only the
// thread that reads may ask meanwhile): a data block read into buffer (at
// most its size, and never across a hole the cursor tells) or the hole that
// holds offset, cut at file_end.
Piece ReadPiece(StripTarget& target, HoleCursor& holes, std::uint64_t offset, std::uint64_t file_end,
                std::span<std::uint8_t> buffer);

class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // The piece at offset, the pass's read position, below the file's end. It
  // stays valid until the next call.
  virtual const Piece& PieceAt(std::uint64_t offset) = 0;
};

// Reads each piece when the pass asks for it, into the pass's own buffer.
class DirectReads final : public BlockSource {
 public:
  DirectReads(StripTarget& target, HoleCursor& holes, std::uint64_t file_end, std::span<std::uint8_t> buffer)
      : target_(target), holes_(holes), file_end_(file_end), buffer_(buffer) {}
  const Piece& PieceAt(std::uint64_t offset) override {
    piece_ = ReadPiece(target_, holes_, offset, file_end_, buffer_);
    return piece_;
  }

 private:
  StripTarget& target_;
  HoleCursor& holes_;
  const std::uint64_t file_end_;
  const std::span<std::uint8_t> buffer_;
  Piece piece_;
};

}  // namespace quelbix
