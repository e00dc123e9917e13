// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What a pass does when it stops early: putting the file in order.
#pragma once

#include <cstdint>
#include <span>

#include "settings/char_table.h"
#include "filter/strip_layout.h"
#include "filter/strip_preflight.h"
#include "filter/strip_target.h"

namespace quelbix {

// After a pass stopped with report.layout's stripped part in
// [0, stripped_end) and the untouched rest from next_to_read on: moves the
// rest down and cuts the file, unless the stop is urgent; where that does not
// finish, fills the gap with bytes the table does not allow. Either way it
// frees what was reserved where no kept byte was written. buffer is the
// pass's block buffer.
void RepairAfterStop(StripTarget& target, const CharTable& table, std::span<std::uint8_t> buffer,
                     const StripOptions& options, const Preflight& pre, PassReport& report);

}  // namespace quelbix
