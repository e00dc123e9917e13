// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/strip_holes.h"

#include <algorithm>
#include <limits>

namespace quelbix {

namespace {

// The first hole whose end lies after offset.
std::vector<ByteRange>::const_iterator FirstEndingAfter(const std::vector<ByteRange>& holes,
                                                        std::uint64_t offset) {
  // Holes lie front to back without overlap, so their ends ascend too and can be searched by
  // halves. An end is exclusive: with holes [10, 20) and [30, 40), offset 20 finds the second.
  return std::upper_bound(holes.begin(), holes.end(), offset,
                          [](std::uint64_t at, const ByteRange& hole) { return at < hole.end; });
}

}  // namespace

const ByteRange* HoleMap::HoleAt(std::uint64_t offset) const {
  const auto hole = FirstEndingAfter(holes_, offset);
  return hole != holes_.end() && hole->begin <= offset ? &*hole : nullptr;
}

std::uint64_t HoleMap::NextHoleAfter(std::uint64_t offset) const {
  const auto hole = FirstEndingAfter(holes_, offset);
  if (hole == holes_.end()) return std::numeric_limits<std::uint64_t>::max();
  // An offset inside a hole is its own answer: 15 in [10, 20) gives 15, not the next hole's begin.
  return std::max(hole->begin, offset);
}

std::uint64_t HoleMap::HoleBytesIn(std::uint64_t begin, std::uint64_t end) const {
  std::uint64_t total = 0;
  // Each hole is clipped to the range: [15, 35) over holes [10, 20) and [30, 40) counts 5 + 5.
  for (auto hole = FirstEndingAfter(holes_, begin); hole != holes_.end() && hole->begin < end; ++hole)
    total += std::min(hole->end, end) - std::max(hole->begin, begin);
  return total;
}

std::uint64_t HoleMap::DataEndBelow(std::uint64_t end) const {
  // The last hole that begins below end; holes never touch each other.
  auto hole = std::lower_bound(holes_.begin(), holes_.end(), end,
                               [](const ByteRange& range, std::uint64_t at) { return range.begin < at; });
  if (hole == holes_.begin()) return end;
  --hole;
  // One step back is enough, since data lies before each hole. With a hole [30, 40), an end of 35
  // or 40 gives 30, and 45 stays 45.
  return hole->end >= end ? hole->begin : end;
}

HoleMapResult MapHoles(StripTarget& target, std::uint64_t size) {
  HoleMapResult result;
  // The map is set only after the whole walk, so a failure returns it empty, with the call and its
  // error.
  const auto fail = [&](const char* call, int error) {
    result.failed_call = call;
    result.error = error;
    return result;
  };
  if (size == 0) return result;
  // ENXIO: the file has become shorter than size meanwhile.
  const platform::Position first = target.NextHole(0);
  if (!first.ok() && first.error != ENXIO) return fail("seek", first.error);
  if (!first.ok() || first.value >= size) return result;
  if (const int error = target.DataSync()) return fail("sync", error);
  std::vector<ByteRange> holes;
  // The walk starts over from 0, as the sync may have changed where holes lie.
  std::uint64_t at = 0;
  while (at < size) {
    const platform::Position hole = target.NextHole(at);
    if (!hole.ok() && hole.error != ENXIO) return fail("seek", hole.error);
    if (!hole.ok() || hole.value >= size) break;
    const platform::Position data = target.NextData(hole.value);
    if (!data.ok() && data.error != ENXIO) return fail("seek", data.error);
    // ENXIO here means no data follows, so the hole runs to size.
    const std::uint64_t data_at = data.ok() ? std::min(data.value, size) : size;
    // An empty range must not enter the map, and going on from it could repeat the same answers
    // for ever.
    if (data_at <= hole.value) break;
    holes.push_back({hole.value, data_at});
    at = data_at;
  }
  result.map = HoleMap(std::move(holes));
  return result;
}

}  // namespace quelbix
