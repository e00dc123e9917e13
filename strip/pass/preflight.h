// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What a pass makes sure of before it changes a byte: that no write it or
// its repair may need can be refused for the file-size limit or for want of
// space. Where that cannot be made sure, the pass does not start.
#pragma once

#include <cstdint>
#include <string>

#include "settings/char_table.h"
#include "strip/common/strip_target.h"
#include "strip/pass/pass_report.h"
#include "strip/reading/hole_cursor.h"
#include "strip/record/progress_record.h"

namespace quelbix {

// Reserves, just before a write of the pass or its repair, the space of the
// holes the write may fill, so that a file system that allocates only when
// it writes back is never short of space for bytes already written. Only
// positions the pass has read are reserved, each of which is written,
// punched or cut off before the run ends; a reservation reaches a little
// ahead of its write, for fewer calls, and where NUL is dropped never past
// the end of the kept bytes.
class HoleReservation {
 public:
  HoleReservation() = default;
  HoleReservation(std::uint64_t ahead, std::uint64_t end) : on_(true), ahead_(ahead), end_(end) {}

  // Before a write of [begin, end); the original's bytes below limit have
  // all been read. Returns 0, or the errno of a file system without space
  // for the write itself. Where the file system cannot reserve, it stops
  // trying: the space was found free before the pass.
  int Before(StripTarget& target, std::uint64_t begin, std::uint64_t end, std::uint64_t limit);

 private:
  bool on_ = false;
  std::uint64_t ahead_ = 0;
  std::uint64_t end_ = 0;  // never reserved from here on, but for a write
  std::uint64_t reserved_end_ = 0;
};

struct Preflight {
  std::uint64_t size = 0;  // the original's length
  // What each copy area holds (strip/record/record_journal.h): the file may grow by
  // twice as much, within the file-size limit.
  std::uint64_t copy_area_bytes = 0;
  // The file lives on a disk, where the progress record must reach the disk
  // in its order; a memory file system loses the file in a power cut anyway.
  bool durable = true;
  HoleCursor holes;
  // The file system's block: a hole is made of whole ones.
  std::uint64_t hole_block = 4096;
  HoleReservation reservation;
  // Why the pass must not start; the file is then unchanged.
  std::string refusal;
  const char* failed_call = nullptr;
  int error = 0;

  bool ok() const { return refusal.empty() && failed_call == nullptr; }
};

// Reads the size, finds whether the file has holes, and checks the limits
// and the free space that the kept bytes may need where they fill holes.
// Nothing of the file changes.
// copy_area_bytes: on a memory file system and on a disk.
struct CopyAreaBytes {
  std::uint64_t memory;
  std::uint64_t disk;
};
Preflight PrepareForPass(StripTarget& target, const CharTable& table, CopyAreaBytes copy_area_bytes);

// The same for the rest of an interrupted strip, by its record: the
// original's length and copy areas are the record's.
Preflight PrepareToResume(StripTarget& target, const StripRecord& record);

}  // namespace quelbix
