// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/check_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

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

// Counts what the check reads, in order, into its report: bytes by the
// table, or, in UTF-8 mode, ill-formed units and characters not allowed,
// carrying the start of a character that a block ends inside to the next.
class Census {
 public:
  Census(const CharTable& table, const KernelInfo& kernel, bool utf8, CheckReport& report)
      : table_(table), kernel_(kernel), utf8_(utf8), report_(report) {}

  // The next n bytes, at report.size.
  void Data(const std::uint8_t* block, std::size_t n) {
    if (utf8_) return Utf8Data(block, n, false);
    const std::size_t not_allowed = kernel_.count(block, n, table_);
    if (not_allowed != 0 && report_.not_allowed == 0)
      report_.first_offset = report_.size + FirstNotAllowed(block, n, table_);
    report_.not_allowed += not_allowed;
    report_.size += n;
  }
  // A hole of length bytes: zeros, which are not read, and which end a
  // character before their time.
  void Hole(std::uint64_t length) {
    End();
    if (table_[0] == 0) {
      if (report_.not_allowed == 0) report_.first_offset = report_.size;
      report_.not_allowed += length;
    }
    report_.size += length;
  }
  // The input ended.
  void End() {
    if (utf8_ && !held_.empty()) Utf8Data(nullptr, 0, true);
  }

 private:
  void Utf8Data(const std::uint8_t* block, std::size_t n, bool at_end) {
    // The held start, then the block, counted as one run from its start;
    // copied only where a start is held.
    std::vector<std::uint8_t> joined;
    if (!held_.empty()) {
      joined = held_;
      joined.insert(joined.end(), block, block + n);
    }
    const std::span<const std::uint8_t> run = held_.empty() ? std::span(block, n) : std::span(joined);
    const std::uint64_t at = report_.size - held_.size();
    const Utf8Counted counted = kernel_.utf8_count(run.data(), run.size(), table_, at_end);
    if (counted.ill_formed != 0 && report_.ill_formed == 0) report_.first_ill_formed = at + counted.first_ill_formed;
    if (counted.not_allowed != 0 && report_.not_allowed == 0) report_.first_offset = at + counted.first_not_allowed;
    report_.ill_formed += counted.ill_formed;
    report_.not_allowed += counted.not_allowed;
    report_.size += n;
    held_.assign(run.begin() + static_cast<std::ptrdiff_t>(counted.consumed), run.end());
  }

  const CharTable& table_;
  const KernelInfo& kernel_;
  const bool utf8_;
  CheckReport& report_;
  std::vector<std::uint8_t> held_;
};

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
void CheckRegularFile(const platform::PosixFile& file, Census& census, CheckReport& report) {
  PosixStripTarget target(file);
  HoleCursor holes = HolesWorthSkipping(target, file);
  const platform::IoBuffer buffer(kCheckBlock);
  for (;;) {
    const Piece piece = ReadPiece(target, holes, report.size, std::numeric_limits<std::uint64_t>::max(), buffer.span());
    if (piece.kind == Piece::Kind::kHole) {
      census.Hole(piece.hole.size());
      continue;
    }
    if (piece.kind == Piece::Kind::kFailed) {
      report.error = piece.error;
      return;
    }
    census.Data(piece.data.data(), piece.data.size());
    if (piece.kind == Piece::Kind::kShort || piece.data.empty()) return census.End();
  }
}

// A stream (standard input, a FIFO), read in turn until it ends.
void CheckStream(int fd, Census& census, CheckReport& report) {
  const platform::IoBuffer buffer(kCheckBlock);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), kCheckBlock);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      report.error = errno;
      return;
    }
    if (got == 0) return census.End();
    census.Data(buffer.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

CheckReport CheckFile(const char* path, const CharTable& table, const KernelInfo& kernel, bool utf8) {
  CheckReport report;
  Census census(table, kernel, utf8, report);
  if (std::string_view(path) == kStandardInput) {
    CheckStream(STDIN_FILENO, census, report);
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
    CheckStream(file.Fd(), census, report);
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
  CheckRegularFile(file, census, report);
  return report;
}

}  // namespace quelbix
