// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What a pass makes sure of before it changes a byte: that no write it or
// its repair may need can be refused for the file-size limit or for want of
// space. Where that cannot be made sure, the pass does not start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/char_table.h"
#include "filter/strip_holes.h"
#include "filter/strip_layout.h"
#include "filter/strip_record.h"
#include "filter/strip_target.h"

namespace quelbix {

struct Preflight {
  std::uint64_t size = 0;  // the original's length
  // What each copy area holds (filter/strip_journal.h): the file may grow by
  // twice as much, within the file-size limit.
  std::uint64_t copy_area_bytes = 0;
  // The file lives on a disk, where the progress record must reach the disk
  // in its order; a memory file system loses the file in a power cut anyway.
  bool durable = true;
  HoleMap holes;
  std::vector<ByteRange> reserved;  // holes now allocated for the kept bytes
  // Why the pass must not start; the file is then unchanged.
  std::string refusal;
  const char* failed_call = nullptr;
  int error = 0;

  bool ok() const { return refusal.empty() && failed_call == nullptr; }
};

// Reads the size and the holes, checks the limits and reserves the holes
// that the kept bytes will fill. Reserving changes no byte of the file; on
// failure what was reserved is freed again.
// copy_area_bytes: on a memory file system and on a disk.
struct CopyAreaBytes {
  std::uint64_t memory;
  std::uint64_t disk;
};
Preflight PrepareForPass(StripTarget& target, const CharTable& table, CopyAreaBytes copy_area_bytes);

// The same for the rest of an interrupted strip, by its record: the
// original's length and copy areas are the record's.
Preflight PrepareToResume(StripTarget& target, const StripRecord& record);

// Frees what was reserved in [begin, end), where no kept byte was written:
// zeros over zeros, so no byte changes.
void GiveBackReserved(StripTarget& target, const std::vector<ByteRange>& reserved,
                      std::uint64_t begin, std::uint64_t end);

}  // namespace quelbix
