// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/strip_preflight.h"

#include <algorithm>

namespace quelbix {

namespace {

std::string ByteCount(std::uint64_t count) { return std::to_string(count) + " bytes"; }

// The kept bytes end below this offset: holes read as zeros, so where NUL is
// dropped they fit in the data, and where it is kept no data lands past the
// end of the last data.
std::uint64_t KeptBytesLimit(const Preflight& pre, const CharTable& table) {
  if (table[0] != 0) return pre.holes.DataEndBelow(pre.size);
  return pre.holes.DataBytesIn(0, pre.size);
}

std::vector<ByteRange> HolesBelow(const HoleMap& holes, std::uint64_t limit) {
  std::vector<ByteRange> below;
  for (const ByteRange& hole : holes.holes()) {
    if (hole.begin >= limit) break;
    below.push_back({hole.begin, std::min(hole.end, limit)});
  }
  return below;
}

std::uint64_t TotalBytes(const std::vector<ByteRange>& ranges) {
  std::uint64_t total = 0;
  for (const ByteRange& range : ranges) total += range.size();
  return total;
}

// The space a pass may need beyond what the file holds: on a copy-on-write
// file system every rewritten byte needs new space until the old extents are
// released, and the pass and its repair rewrite at most all the data once.
void CheckSpace(const platform::FileSystemFacts& facts, const std::vector<ByteRange>& to_fill, Preflight& pre) {
  if (!facts.copy_on_write) return;
  const std::uint64_t needed = pre.holes.DataBytesIn(0, pre.size) + TotalBytes(to_fill);
  if (facts.free_bytes < needed)
    pre.refusal = "not enough free space to strip safely on this copy-on-write file system (it needs " +
                  ByteCount(needed) + ", " + ByteCount(facts.free_bytes) + " are free)";
}

void Reserve(StripTarget& target, const platform::FileSystemFacts& facts, const std::vector<ByteRange>& to_fill,
             Preflight& pre) {
  for (const ByteRange& hole : to_fill) {
    const int error = target.Allocate(hole.begin, hole.size());
    if (error == 0) {
      pre.reserved.push_back(hole);
      continue;
    }
    GiveBackReserved(target, pre.reserved, 0, pre.size);
    pre.reserved.clear();
    if (error != EOPNOTSUPP) {
      pre.failed_call = "reserve";
      pre.error = error;
      return;
    }
    // No reservation here: then the space must simply be free.
    const std::uint64_t needed = TotalBytes(to_fill);
    if (facts.free_bytes < needed) {
      pre.refusal = "the file system cannot reserve space, and the holes the kept bytes will fill need " +
                    ByteCount(needed) + ", " + ByteCount(facts.free_bytes) + " are free";
    }
    return;
  }
}

}  // namespace

namespace {

// Every write of the pass and its repair lies below the file's end, or in
// the copy areas past it; near the limit the copies are kept in the record.
bool FitLimit(StripTarget& target, Preflight& pre) {
  const std::uint64_t limit = target.FileSizeLimit();
  if (pre.size > limit) {
    pre.refusal = "the file is larger than the file-size limit (ulimit -f) of " + ByteCount(limit) +
                  ", past which no write may reach";
    return false;
  }
  if (pre.copy_area_bytes > (limit - pre.size) / 2)
    pre.copy_area_bytes = std::max<std::uint64_t>((limit - pre.size) / 2, kInlineCopyBytes);
  return true;
}

void Prepare(StripTarget& target, const CharTable& table, const platform::FileSystemFacts& facts, Preflight& pre) {
  HoleMapResult holes = MapHoles(target, pre.size);
  if (holes.failed_call != nullptr) {
    pre.failed_call = holes.failed_call;
    pre.error = holes.error;
    return;
  }
  pre.holes = std::move(holes.map);
  const std::vector<ByteRange> to_fill = HolesBelow(pre.holes, KeptBytesLimit(pre, table));
  if (!facts.ok()) {
    pre.failed_call = "statfs";
    pre.error = facts.error;
    return;
  }
  pre.durable = !facts.memory_only;
  CheckSpace(facts, to_fill, pre);
  if (!pre.ok()) return;
  Reserve(target, facts, to_fill, pre);
}

}  // namespace

Preflight PrepareForPass(StripTarget& target, const CharTable& table, CopyAreaBytes copy_area_bytes) {
  Preflight pre;
  const platform::Position size = target.Size();
  if (!size.ok()) {
    pre.failed_call = "fstat";
    pre.error = size.error;
    return pre;
  }
  pre.size = size.value;
  const platform::FileSystemFacts facts = target.FileSystem();
  pre.copy_area_bytes = std::min(facts.memory_only ? copy_area_bytes.memory : copy_area_bytes.disk, pre.size);
  if (FitLimit(target, pre)) Prepare(target, table, facts, pre);
  return pre;
}

Preflight PrepareToResume(StripTarget& target, const StripRecord& record) {
  Preflight pre;
  pre.size = record.original_length;
  pre.copy_area_bytes = record.copy_area_bytes;
  if (const std::uint64_t limit = target.FileSizeLimit(); record.FileEndWithCopies() > limit) {
    pre.refusal = "the interrupted strip needs the file to grow to " + ByteCount(record.FileEndWithCopies()) +
                  ", past the file-size limit (ulimit -f) of " + ByteCount(limit);
    return pre;
  }
  Prepare(target, record.table, target.FileSystem(), pre);
  return pre;
}

void GiveBackReserved(StripTarget& target, const std::vector<ByteRange>& reserved,
                      std::uint64_t begin, std::uint64_t end) {
  for (const ByteRange& range : reserved) {
    const std::uint64_t from = std::max(range.begin, begin);
    const std::uint64_t to = std::min(range.end, end);
    if (from < to) target.PunchHole(from, to - from);
  }
}

}  // namespace quelbix
