// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What a pass does around its blocks: reserving the space the kept bytes
// need before it starts, and putting the file in order when it stops early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filter/char_table.h"
#include "filter/strip_pass.h"
#include "filter/strip_target.h"

namespace quelbix {

struct ByteRange {
  std::uint64_t begin;
  std::uint64_t end;
};

struct Reservation {
  int error = 0;                  // then nothing stays reserved
  std::vector<ByteRange> ranges;  // the holes now allocated
};

// Allocates the holes that the kept bytes will fill, so that no write of the
// pass can run out of space there. Reserving changes no byte of the file; on
// failure what was reserved is freed again.
Reservation ReserveSpaceForKeptBytes(StripTarget& target, const CharTable& table);

// After a pass stopped with report.layout's stripped part in
// [0, stripped_end) and the untouched rest from stripped_source on: moves the
// rest down and cuts the file, unless the stop is urgent; where that does not
// finish, fills the gap with bytes the table does not allow, and frees what
// was reserved in the untouched rest. buffer holds block_size bytes.
void RepairAfterStop(StripTarget& target, const CharTable& table, std::uint8_t* buffer,
                     std::size_t block_size, const StripOptions& options,
                     const Reservation& reservation, PassReport& report);

}  // namespace quelbix
