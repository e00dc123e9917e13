// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/check_file.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/io_buffer.h"
#include "platform/posix_file.h"
#include "strip/record/record_place.h"

namespace quelbix {

namespace {

std::uint64_t FirstNotAllowed(const std::uint8_t* block, std::size_t n, const CharTable& table) {
  std::size_t i = 0;
  while (i < n && table[block[i]] != 0) ++i;
  return i;
}

}  // namespace

CheckReport CheckFile(const char* path, const CharTable& table, const KernelInfo& kernel) {
  CheckReport report;
  // O_NONBLOCK keeps a FIFO without a writer from hanging the open.
  const platform::PosixFile file = platform::PosixFile::Open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!file.IsOpen()) {
    report.error = errno;
    return report;
  }
  if (const RecordState record = StripRecordState(file); record != RecordState::kNone) {
    report.strip_pending = true;
    report.record_damaged = record == RecordState::kDamaged;
    return report;
  }
  const platform::IoBuffer buffer(kCheckBlock);
  std::uint8_t* const block = buffer.data();
  for (;;) {
    const platform::IoResult read = file.ReadAt(block, kCheckBlock, report.size);
    if (!read.ok()) {
      report.error = read.error;
      return report;
    }
    if (read.bytes == 0) return report;
    const std::size_t not_allowed = kernel.count(block, read.bytes, table);
    if (not_allowed != 0 && report.not_allowed == 0)
      report.first_offset = report.size + FirstNotAllowed(block, read.bytes, table);
    report.not_allowed += not_allowed;
    report.size += read.bytes;
    if (read.bytes < kCheckBlock) return report;
  }
}

}  // namespace quelbix
