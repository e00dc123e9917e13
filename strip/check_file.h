// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Checking a file without changing it: how many of its bytes the table does
// not allow, and where the first of them is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/char_table.h"
#include "strip/kernels/block_kernels.h"

namespace quelbix {

struct CheckReport {
  int error = 0;                   // the errno that stopped the read, or 0
  std::uint64_t size = 0;          // bytes read, a hole's zeros included
  std::uint64_t not_allowed = 0;   // of them, bytes whose entry is 0 (UTF-8: characters the strip drops)
  std::uint64_t first_offset = 0;  // the first of those, when there is one
  // UTF-8: the ill-formed units (maximal subparts), and the first one's offset.
  std::uint64_t ill_formed = 0;
  std::uint64_t first_ill_formed = 0;
  // An interrupted strip's progress record is on the file: its bytes are not
  // read, since the file is only half of what the strip left.
  bool strip_pending = false;
  // That record is damaged: no run can take it up (--drop-record).
  bool record_damaged = false;
  // Neither a regular file nor a stream (a device, a socket): not read.
  bool not_regular = false;
};

// The block the check reads at a time: small enough to stay in the CPU's
// cache.
inline constexpr std::size_t kCheckBlock = 128 << 10;

// The path that names standard input.
inline constexpr const char* kStandardInput = "-";

// Reads the file at path from start to end, read-only, in blocks, and counts
// with kernel's count function: a regular file by offset, standard input
// ("-") and a FIFO as the streams they are. A regular file's holes, where
// the file system tells them, count as the zeros they read as, unread.
// utf8: the file is read as UTF-8 text (strip/kernels/utf8_kernels.h).
CheckReport CheckFile(const char* path, const CharTable& table, const KernelInfo& kernel, bool utf8 = false);

}  // namespace quelbix
