// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/reading/hole_cursor.h"

#include <algorithm>
#include <limits>

namespace quelbix {

int ForEachHole(StripTarget& target, std::uint64_t begin, std::uint64_t end,
                const std::function<bool(const ByteRange&)>& each) {
  std::uint64_t at = begin;
  while (at < end) {
    // ENXIO: at lies past the file's end, or no data follows.
    const platform::Position hole = target.NextHole(at);
    if (!hole.ok()) return hole.error == ENXIO ? 0 : hole.error;
    if (hole.value >= end) return 0;
    const platform::Position data = target.NextData(hole.value);
    if (!data.ok() && data.error != ENXIO) return data.error;
    const std::uint64_t data_at = data.ok() ? std::min(data.value, end) : end;
    if (data_at <= hole.value) return 0;
    if (!each({hole.value, data_at})) return 0;
    at = data_at;
  }
  return 0;
}

std::uint64_t DataBytesIn(StripTarget& target, std::uint64_t begin, std::uint64_t end) {
  if (begin >= end) return 0;
  std::uint64_t holes = 0;
  ForEachHole(target, begin, end, [&](const ByteRange& hole) {
    holes += hole.size();
    return true;
  });
  return end - begin - holes;
}

void HoleCursor::Refill(std::uint64_t offset) {
  from_ = offset;
  to_ = size_;
  count_ = 0;
  const int error = ForEachHole(*target_, offset, size_, [&](const ByteRange& hole) {
    if (hole.size() < smallest_) {
      to_ = std::min(size_, std::max(hole.end, hole.begin + kReadThrough));
      return false;
    }
    window_[count_++] = hole;
    if (count_ < window_.size()) return true;
    to_ = hole.end;
    return false;
  });
  if (error != 0) {
    // What is not known to be a hole is read as data: the same zeros.
    count_ = 0;
    to_ = size_;
  }
}

std::size_t HoleCursor::FirstEndingAfter(std::uint64_t offset) {
  // Past a full window's end lie holes it does not know yet.
  if (offset < from_ || (offset >= to_ && to_ < size_)) Refill(offset);
  const auto first = window_.begin();
  const auto hole = std::upper_bound(first, first + static_cast<std::ptrdiff_t>(count_), offset,
                                     [](std::uint64_t at, const ByteRange& range) { return at < range.end; });
  return static_cast<std::size_t>(hole - first);
}

std::optional<ByteRange> HoleCursor::HoleAt(std::uint64_t offset) {
  if (!any() || offset >= size_) return std::nullopt;
  const std::size_t index = FirstEndingAfter(offset);
  if (index < count_ && window_[index].begin <= offset) return window_[index];
  return std::nullopt;
}

std::uint64_t HoleCursor::NextHoleAfter(std::uint64_t offset) {
  if (!any() || offset >= size_) return std::numeric_limits<std::uint64_t>::max();
  const std::size_t index = FirstEndingAfter(offset);
  if (index < count_) return std::max(window_[index].begin, offset);
  return to_ < size_ ? to_ : std::numeric_limits<std::uint64_t>::max();
}

HoleCursorResult OpenHoles(StripTarget& target, std::uint64_t size, std::uint64_t smallest) {
  HoleCursorResult result;
  if (size == 0) return result;
  // A file that takes as much space as its length has no hole to find, and
  // the seek would walk all of it (a tmpfs looks at every page). Space
  // allocated past the end may hide a hole: it then reads as zeros.
  if (const platform::Allocation allocated = target.Allocated(); allocated.ok() && allocated.bytes >= size)
    return result;
  // ENXIO: the file has become shorter than size meanwhile.
  const platform::Position first = target.NextHole(0);
  if (!first.ok() && first.error != ENXIO) {
    result.failed_call = "seek";
    result.error = first.error;
    return result;
  }
  if (!first.ok() || first.value >= size) return result;
  if (const int error = target.DataSync()) {
    result.failed_call = "sync";
    result.error = error;
    return result;
  }
  result.cursor.target_ = &target;
  result.cursor.size_ = size;
  result.cursor.smallest_ = smallest;
  return result;
}

}  // namespace quelbix
