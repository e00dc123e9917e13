// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What a pass does when it stops early: putting the file in order.
#pragma once

#include "strip/pass/pass_context.h"

namespace quelbix {

// After a pass stopped with the report's stripped part in [0, stripped_end)
// and the untouched rest from next_to_read on: moves the rest down and cuts
// the file, unless the stop is urgent; where that does not finish, fills the
// gap with bytes the table does not allow. The progress record follows each
// step, and is removed once the file is whole without it.
void RepairAfterStop(const PassContext& pass);

// Puts in the report where the record the file keeps stands, and how long
// the file is now.
void NoteRecordKept(PassReport& report, StripTarget& target, const StripRecord& record);

}  // namespace quelbix
