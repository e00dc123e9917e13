// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Where the holes of a sparse file lie, asked of the file system as the pass
// goes, a window of holes at a time, so that the memory stays the same
// however many holes the file has. The pass never writes at or after its
// read position (its writes land below it, the record's copies past the
// original's end), so what the file system says there is the original's
// holes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "strip/common/byte_range.h"
#include "strip/common/strip_target.h"

namespace quelbix {

// A hole shorter than this costs less to read as zeros, with the data
// around it, than to seek past and handle on its own.
inline constexpr std::uint64_t kShortestHoleToSkip = 64 << 10;

// Calls each with the holes of [begin, end), front to back, until it returns
// false. Returns 0, or the errno of a failed seek; a file that has become
// shorter than end meanwhile simply has no holes past its end.
int ForEachHole(StripTarget& target, std::uint64_t begin, std::uint64_t end,
                const std::function<bool(const ByteRange&)>& each);

// The bytes of [begin, end) that are not holes.
std::uint64_t DataBytesIn(StripTarget& target, std::uint64_t begin, std::uint64_t end);

struct HoleCursorResult;
HoleCursorResult OpenHoles(StripTarget& target, std::uint64_t size, std::uint64_t smallest);

// Answers where the holes of [0, size) lie, for offsets that mostly move
// front to back: a query below the window, or past it, reads a new window
// from there. Holes shorter than the cursor's smallest are not told: from
// such a hole on, the next stretch counts as data, whose zeros a pass that
// drops NUL drops as it would skip them, and a pass that keeps NUL writes
// and punches again (strip/reading/moved_holes.h), at less cost than seeks and a
// write per hole. A seek that fails makes the rest count as data, which
// reads as the same zeros. Not for two threads at once.
class HoleCursor {
 public:
  HoleCursor() = default;

  // Whether the file had any hole when it was opened.
  bool any() const { return target_ != nullptr; }
  // The hole that holds offset, from offset on (or earlier), or none.
  std::optional<ByteRange> HoleAt(std::uint64_t offset);
  // Where the first hole at or after offset begins, or the end of what the
  // cursor knows, when that comes first; the maximum past the last hole.
  std::uint64_t NextHoleAfter(std::uint64_t offset);

 private:
  friend HoleCursorResult OpenHoles(StripTarget& target, std::uint64_t size, std::uint64_t smallest);
  static constexpr std::size_t kWindow = 256;
  // How far past a hole too short to tell the stretch of data reaches.
  static constexpr std::uint64_t kReadThrough = std::uint64_t{1} << 20;

  // The first hole of the window whose end lies after offset, read anew
  // when offset lies outside the window.
  std::size_t FirstEndingAfter(std::uint64_t offset);
  void Refill(std::uint64_t offset);

  StripTarget* target_ = nullptr;  // null: the file has no holes
  std::uint64_t size_ = 0;
  std::uint64_t smallest_ = 0;
  // Every hole to tell that meets [from_, to_) is in the window; to_ is
  // size_ once the window reaches the file's end.
  std::uint64_t from_ = 0;
  std::uint64_t to_ = 0;
  std::array<ByteRange, kWindow> window_{};
  std::size_t count_ = 0;
};

struct HoleCursorResult {
  HoleCursor cursor;
  const char* failed_call = nullptr;  // "sync" or "seek", with error
  int error = 0;
};

// The holes of [0, size) of at least smallest bytes (0: every hole). A file
// system may count data not yet written back as a hole, so a file that has
// any is synced before its holes are read.
HoleCursorResult OpenHoles(StripTarget& target, std::uint64_t size, std::uint64_t smallest);

}  // namespace quelbix
