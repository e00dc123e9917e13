// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/check_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string_view>

#include "platform/io_buffer.h"
#include "platform/posix_file.h"
#include "strip/posix_strip_target.h"
#include "strip/reading/block_source.h"
#include "strip/reading/hole_cursor.h"
#include "strip/record/record_place.h"

namespace quelbix {

namespace {

std::uint64_t FirstNotAllowed(const std::uint8_t* block, std::size_t n, const CharTable& table) {
  std::size_t i = 0;
  while (i < n && table[block[i]] != 0) ++i;
  return i;
}

}  // namespace

namespace {

// Counts one block read at report.size.
void Count(CheckReport& report, const std::uint8_t* block, std::size_t n, const CharTable& table,
           const KernelInfo& kernel) {
  const std::size_t not_allowed = kernel.count(block, n, table);
  if (not_allowed != 0 && report.not_allowed == 0) report.first_offset = report.size + FirstNotAllowed(block, n, table);
  report.not_allowed += not_allowed;
  report.size += n;
}

// Counts a hole at report.size: zeros, which are not read.
void CountHole(CheckReport& report, std::uint64_t length, const CharTable& table) {
  if (table[0] == 0) {
    if (report.not_allowed == 0) report.first_offset = report.size;
    report.not_allowed += length;
  }
  report.size += length;
}

// The holes of [0, size) worth a seek, as the strip reads them. A file
// system that cannot tell them (EINVAL) gives none: all of it is read.
HoleCursor HolesWorthSkipping(StripTarget& target, const platform::PosixFile& file) {
  const platform::Position size = file.Size();
  if (!size.ok()) return {};
  return OpenHoles(target, size.value, kShortestHoleToSkip).cursor;
}

// A regular file, by offset, to its end: its data read, its holes counted
// from the hole map. Past the length it had when the check began, another
// program may have written more: that is read on as data.
void CheckRegularFile(const platform::PosixFile& file, const CharTable& table, const KernelInfo& kernel,
                      CheckReport& report) {
  PosixStripTarget target(file);
  HoleCursor holes = HolesWorthSkipping(target, file);
  const platform::IoBuffer buffer(kCheckBlock);
  for (;;) {
    const Piece piece = ReadPiece(target, holes, report.size, std::numeric_limits<std::uint64_t>::max(), buffer.span());
    if (piece.kind == Piece::Kind::kHole) {
      CountHole(report, piece.hole.size(), table);
      continue;
    }
    if (piece.kind == Piece::Kind::kFailed) {
      report.error = piece.error;
      return;
    }
    Count(report, piece.data.data(), piece.data.size(), table, kernel);
    if (piece.kind == Piece::Kind::kShort || piece.data.empty()) return;
  }
}

// A stream (standard input, a FIFO), read in turn until it ends.
void CheckStream(int fd, const CharTable& table, const KernelInfo& kernel, CheckReport& report) {
  const platform::IoBuffer buffer(kCheckBlock);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), kCheckBlock);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      report.error = errno;
      return;
    }
    if (got == 0) return;
    Count(report, buffer.data(), static_cast<std::size_t>(got), table, kernel);
  }
}

}  // namespace

CheckReport CheckFile(const char* path, const CharTable& table, const KernelInfo& kernel) {
  CheckReport report;
  if (std::string_view(path) == kStandardInput) {
    CheckStream(STDIN_FILENO, table, kernel, report);
    return report;
  }
  // O_NONBLOCK keeps a FIFO without a writer from hanging the open.
  const platform::PosixFile file = platform::PosixFile::Open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!file.IsOpen()) {
    report.error = errno;
    return report;
  }
  struct stat info {};
  if (::fstat(file.Fd(), &info) != 0) {
    report.error = errno;
    return report;
  }
  if (S_ISFIFO(info.st_mode)) {
    // A check changes nothing, so a stream will do: read it as one, waiting
    // for its writer.
    ::fcntl(file.Fd(), F_SETFL, 0);
    CheckStream(file.Fd(), table, kernel, report);
    return report;
  }
  if (S_ISDIR(info.st_mode)) {
    report.error = EISDIR;
    return report;
  }
  // A terminal blocks, /dev/zero never ends, a watchdog's open arms it.
  if (!S_ISREG(info.st_mode)) {
    report.not_regular = true;
    return report;
  }
  if (const RecordState record = StripRecordState(file); record != RecordState::kNone) {
    report.strip_pending = true;
    report.record_damaged = record == RecordState::kDamaged;
    return report;
  }
  CheckRegularFile(file, table, kernel, report);
  return report;
}

}  // namespace quelbix
