// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/pass/preflight.h"

#include <algorithm>
#include <limits>

namespace quelbix {

namespace {

std::string ByteCount(std::uint64_t count) { return std::to_string(count) + " bytes"; }

bool OutOfSpace(int error) { return error == ENOSPC || error == EDQUOT; }

// How far a reservation reaches past the write it is for, where it may.
constexpr std::uint64_t kReserveAhead = std::uint64_t{4} << 20;

// The most the pass and its repair may newly allocate: fill, where kept
// bytes land on what were holes, and on a copy-on-write file system data,
// the rewritten data's new extents.
struct SpaceNeed {
  std::uint64_t data = 0;
  std::uint64_t fill = 0;
  std::uint64_t total() const { return data + fill; }
};

// What a file's holes and data add up to, counted without keeping them.
struct HoleSums {
  std::uint64_t data = 0;        // bytes that are not holes
  std::uint64_t below_data = 0;  // hole bytes below the end of the last data
  std::uint64_t holes = 0;
};

// The kept bytes that fill holes: where NUL is dropped they are written
// front to back, [0, kept) with kept no more than the data; where it is
// kept, each run of data lands as one write that may reach a block at both
// ends, and the holes are punched at their new places, or, where nothing
// can be punched, written as zeros.
struct FillBound {
  bool nul_kept;
  bool can_punch;
  std::uint64_t block;

  std::uint64_t Of(std::uint64_t data, std::uint64_t data_runs, std::uint64_t holes_below_data) const {
    if (!nul_kept) return std::min(data + block, holes_below_data);
    if (!can_punch) return holes_below_data;
    return std::min(data + 2 * data_runs * block, holes_below_data);
  }
};

// Punching a hole where there is one changes no byte, and tells whether
// the file system can punch.
bool CanPunch(StripTarget& target, std::uint64_t size, std::uint64_t block) {
  std::optional<ByteRange> first;
  ForEachHole(target, 0, size, [&](const ByteRange& hole) {
    first = hole;
    return false;
  });
  return first && target.PunchHole(first->begin, std::min(first->size(), std::max<std::uint64_t>(block, 1))) == 0;
}

int SumHoles(StripTarget& target, std::uint64_t size, HoleSums& sums) {
  std::uint64_t trailing = 0;
  sums.holes = 0;
  std::uint64_t hole_bytes = 0;
  const int error = ForEachHole(target, 0, size, [&](const ByteRange& hole) {
    ++sums.holes;
    hole_bytes += hole.size();
    trailing = hole.end == size ? hole.size() : 0;
    return true;
  });
  sums.data = size - hole_bytes;
  sums.below_data = hole_bytes - trailing;
  return error;
}

std::string Refusal(const platform::FileSystemFacts& facts, const SpaceNeed& need) {
  if (facts.copy_on_write)
    return "not enough free space to strip safely on this copy-on-write file system (it needs " +
           ByteCount(need.total()) + ", " + ByteCount(facts.free_bytes) + " are free)";
  return "not enough free space for the holes the kept bytes may fill (they need " + ByteCount(need.total()) + ", " +
         ByteCount(facts.free_bytes) + " are free)";
}

// The space a pass may need beyond what the file holds, first by what fstat
// tells (the allocated bytes bound the data and its runs), and counted hole
// by hole only when that bound does not fit in the free space. On a
// copy-on-write file system every rewritten byte needs new space until the
// old extents are released, and the pass and its repair rewrite at most all
// the data once.
// Returns the space found needed.
std::uint64_t CheckSpace(StripTarget& target, const CharTable& table, const platform::FileSystemFacts& facts,
                         Preflight& pre) {
  if (!pre.holes.any() && !facts.copy_on_write) return 0;
  const platform::Allocation allocated = target.Allocated();
  if (!allocated.ok()) {
    pre.failed_call = "fstat";
    pre.error = allocated.error;
    return 0;
  }
  const std::uint64_t block = std::max<std::uint64_t>(allocated.block, 1);
  pre.hole_block = block;
  const bool nul_kept = table[0] != 0;
  const FillBound bound{nul_kept, !pre.holes.any() || !nul_kept || CanPunch(target, pre.size, block), block};
  SpaceNeed need;
  if (facts.copy_on_write) need.data = allocated.bytes;
  // The data's bytes are at most those allocated, and each run of them takes
  // at least a block.
  std::uint64_t data_end = allocated.bytes;
  if (pre.holes.any()) need.fill = std::min(bound.Of(allocated.bytes, allocated.bytes / block + 1, pre.size), pre.size);
  if (facts.free_bytes < need.total() && pre.holes.any()) {
    HoleSums sums;
    if (const int error = SumHoles(target, pre.size, sums)) {
      pre.failed_call = "seek";
      pre.error = error;
      return 0;
    }
    if (facts.copy_on_write) need.data = sums.data;
    need.fill = bound.Of(sums.data, sums.holes + 1, sums.below_data);
    data_end = sums.data;
  }
  if (facts.free_bytes < need.total()) {
    pre.refusal = Refusal(facts, need);
    return 0;
  }
  // A reservation reaches ahead of its write only as far as the free space
  // left over allows; where NUL is dropped, the kept bytes end below the
  // data's end.
  const std::uint64_t ahead = std::min(kReserveAhead, facts.free_bytes - need.total());
  if (pre.holes.any())
    pre.reservation = HoleReservation(ahead, nul_kept ? std::numeric_limits<std::uint64_t>::max() : data_end);
  return need.total();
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

// The copies fill their areas as the pass goes, each block allocated as it
// is written: on a nearly full disk the areas shrink to the space left over,
// down to the copies the record holds itself, which makes the pass slower
// but never short of space. Some space stays free for the record and the
// file system's own blocks.
void FitCopyAreasToSpace(const platform::FileSystemFacts& facts, std::uint64_t needed, Preflight& pre) {
  constexpr std::uint64_t kKeptFree = 256 << 10;
  const std::uint64_t spare = facts.free_bytes > needed + kKeptFree ? facts.free_bytes - needed - kKeptFree : 0;
  const std::uint64_t fitting = spare / 2 / pre.hole_block * pre.hole_block;
  if (pre.copy_area_bytes > fitting) pre.copy_area_bytes = std::max<std::uint64_t>(fitting, kInlineCopyBytes);
}

// areas_fixed: the copy areas exist already, so their size stays.
void Prepare(StripTarget& target, const CharTable& table, const platform::FileSystemFacts& facts, bool areas_fixed,
             Preflight& pre) {
  // A short hole's zeros cost less to read with the data than two seeks
  // and a write of their own; where NUL is kept, the pass punches them
  // again at their new place.
  HoleCursorResult holes = OpenHoles(target, pre.size, kShortestHoleToSkip);
  if (holes.failed_call != nullptr) {
    pre.failed_call = holes.failed_call;
    pre.error = holes.error;
    return;
  }
  pre.holes = holes.cursor;
  if (!facts.ok()) {
    pre.failed_call = "statfs";
    pre.error = facts.error;
    return;
  }
  pre.durable = !facts.memory_only;
  const std::uint64_t needed = CheckSpace(target, table, facts, pre);
  if (pre.ok() && !areas_fixed) FitCopyAreasToSpace(facts, needed, pre);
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
  if (FitLimit(target, pre)) Prepare(target, table, facts, false, pre);
  return pre;
}

Preflight PrepareToResume(StripTarget& target, const StripRecord& record) {
  Preflight pre;
  pre.size = record.original_length;
  pre.copy_area_bytes = record.copy_area_bytes;
  const platform::Position size = target.Size();
  if (!size.ok()) {
    pre.failed_call = "fstat";
    pre.error = size.error;
    return pre;
  }
  // Until the file has grown by its copy areas, none of them holds anything,
  // and the rest of the strip may choose them again, as the pass did.
  const bool areas_fixed = size.value != record.original_length;
  if (const std::uint64_t limit = target.FileSizeLimit(); record.FileEndWithCopies() > limit) {
    if (areas_fixed) {
      pre.refusal = "the interrupted strip needs the file to grow to " + ByteCount(record.FileEndWithCopies()) +
                    ", past the file-size limit (ulimit -f) of " + ByteCount(limit) +
                    ": run it again under a limit of at least that";
      return pre;
    }
    if (!FitLimit(target, pre)) return pre;
  }
  Prepare(target, record.table, target.FileSystem(), areas_fixed, pre);
  return pre;
}

int HoleReservation::Before(StripTarget& target, std::uint64_t begin, std::uint64_t end, std::uint64_t limit) {
  if (!on_ || end <= reserved_end_) return 0;
  const std::uint64_t from = std::max(begin, reserved_end_);
  std::uint64_t to = std::max(end, std::min({begin + ahead_, limit, end_}));
  int error = target.Allocate(from, to - from);
  if (OutOfSpace(error) && to > end) {
    // Space for this write alone may still be there.
    to = end;
    error = target.Allocate(from, to - from);
  }
  if (error == 0) {
    reserved_end_ = to;
    return 0;
  }
  if (OutOfSpace(error)) return error;
  on_ = false;
  return 0;
}

}  // namespace quelbix
