// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Stripping a stream: the allowed bytes of one descriptor, in order, written
// to another, through one fixed buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/char_table.h"
#include "strip/kernels/block_kernels.h"

namespace quelbix {

struct StreamReport {
  std::uint64_t read_bytes = 0;
  std::uint64_t written_bytes = 0;
  const char* failed_call = nullptr;  // "read" or "write", when one failed
  int error = 0;
};

// The buffer a stream is stripped through: a pipe hands 64 KiB at a time,
// and the block stays in the CPU's cache.
inline constexpr std::size_t kStreamBlock = 128 << 10;

// Reads in_fd to its end and writes its allowed bytes to out_fd, each block
// compacted in place by kernel. Stops at the first failed read or write.
StreamReport StripStream(int in_fd, int out_fd, const CharTable& table, StripKernel kernel);

// The same for UTF-8 text: a character that a block ends inside is carried
// to the front of the next; the end of the stream ends the last one.
StreamReport StripUtf8Stream(int in_fd, int out_fd, const CharTable& table, Utf8StripKernel kernel);

}  // namespace quelbix
