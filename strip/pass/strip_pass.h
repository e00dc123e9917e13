// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// One in-place pass over a file: each block's allowed bytes are written back
// behind the read position, then the file is cut to them.
//
// Whatever stops the pass early (a stop signal, a failed read, write or cut,
// no space, a kill), the allowed bytes of the file, in order, stay exactly
// those of the original, or the file's progress record
// (strip/record/record_journal.h) says where they are, so that the next run
// finishes it. The pass first tries to close the gap between the stripped
// part and the unread rest by moving the rest down; where that cannot be
// finished, or a second stop signal asks to stop at once, it turns the gap
// into bytes the table does not allow, which a later run removes. A pass
// that dropped anything has its data on the disk before the cut and its
// length after it, so a power cut after it succeeded leaves the stripped
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "settings/char_table.h"
#include "strip/common/byte_range.h"
#include "strip/common/strip_options.h"
#include "strip/common/strip_target.h"
#include "strip/pass/pass_report.h"
#include "strip/record/content_hash.h"
#include "strip/record/progress_record.h"

namespace quelbix {

PassReport StripPass(StripTarget& target, const CharTable& table, const StripOptions& options);

// Finishes the strip an interrupted run left, with the table it began with,
// from where its record says it stood, and cuts the file; the record is
// removed once the file is whole. The caller has checked that the record
// fits the file; prefix is the hash of the stripped part it read for that.
// appended: bytes another program appended since, past the end the strip
// left, which end up unchanged right behind the result.
PassReport ResumePass(StripTarget& target, const StripRecord& record, const StripOptions& options, PrefixHash prefix,
                      std::optional<ByteRange> appended = std::nullopt);

// The offset in block[0, n) of its allowed byte number `index` (0-based), or
// n when it has no more than index allowed bytes.
std::size_t OffsetOfAllowed(const std::uint8_t* block, std::size_t n, const CharTable& table, std::size_t index);

}  // namespace quelbix
