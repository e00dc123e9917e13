// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/strip_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/error_text.h"
#include "platform/quoted_name.h"
#include "strip/earlier_strip.h"
#include "strip/pass/stopped_pass_message.h"
#include "strip/pass/strip_pass.h"
#include "strip/posix_strip_target.h"
#include "strip/record/progress_record.h"

namespace quelbix {

namespace {

constexpr int kOpenAttempts = 5;
// Stands in for an errno when the path names something other than a file.
constexpr int kNotRegularFile = -1;

bool IsRegularFile(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// O_NONBLOCK keeps a FIFO or device from blocking the open; they are refused
// just after. A file under a lease refuses such an open, so once the path is
// known to be a regular file it is opened again the blocking way, which waits
// for the lease holder to let go.
// The wait ends early (EINTR) when a stop signal comes.
platform::PosixFile OpenReadWrite(const char* path) {
  constexpr int kFlags = O_RDWR | O_NOCTTY | O_CLOEXEC;
  platform::PosixFile file = platform::PosixFile::Open(path, kFlags | O_NONBLOCK);
  if (!file.IsOpen() && errno == EWOULDBLOCK && IsRegularFile(path)) file = platform::PosixFile(::open(path, kFlags));
  return file;
}

// An existing regular file, opened for reading and writing.
int OpenForStrip(const char* path, const platform::StopRequest* stop, platform::PosixFile* file) {
  int error = 0;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (stop != nullptr && stop->Requested()) return EINTR;
    *file = OpenReadWrite(path);
    if (!file->IsOpen()) {
      error = errno;
      continue;
    }
    struct stat info {};
    if (::fstat(file->Fd(), &info) != 0) {
      error = errno;
    } else if (!S_ISREG(info.st_mode)) {
      error = kNotRegularFile;
    } else {
      ::fcntl(file->Fd(), F_SETFL, 0);
      return 0;
    }
    file->Close();
  }
  return error;
}

// FF FE or FE FF (UTF-16), FF FE 00 00 or 00 00 FE FF (UTF-32).
bool StartsWithWideTextMark(const platform::PosixFile& file) {
  std::uint8_t start[4] = {1, 1, 1, 1};
  const platform::IoResult got = file.ReadAt(start, sizeof start, 0);
  if (!got.ok() || got.bytes < 2) return false;
  const bool utf16 = (start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF);
  const bool utf32_big = got.bytes == 4 && start[0] == 0 && start[1] == 0 && start[2] == 0xFE && start[3] == 0xFF;
  return utf16 || utf32_big;
}

std::string CannotStrip(const char* path, const std::string& why) {
  return "cannot strip " + platform::QuoteName(path) + ": " + why;
}

constexpr const char* kPseudoFile = "not a file of a disk or memory file system";

// The kernel's own "files" (proc, sysfs, ...) are refused before they are
// opened for writing, which alone may act on some of them.
bool OnPseudoFileSystem(const char* path) {
  platform::PosixFile probe = platform::PosixFile::Open(path, O_PATH);
  return probe.IsOpen() && probe.FileSystem().pseudo;
}

StripOutcome OutcomeOf(const char* path, PassReport report, StripTarget& target) {
  if (report.status == PassStatus::kDone) {
    StripOutcome stripped;
    stripped.original_bytes = report.layout.next_to_read;
    stripped.kept_bytes = report.layout.stripped_end;
    return stripped;
  }
  const StripStatus status = report.signal_number != 0 ? StripStatus::kInterrupted : StripStatus::kFailed;
  report.record_place_problem = target.RecordPlaceProblem();
  return {status, CannotStrip(path, DescribeStoppedPass(report))};
}

// Where a file whose record was dropped may hold bytes twice: between the
// write and read positions, and in copy areas past the original's end.
std::string MayRepeat(const StripRecord& record, StripTarget& target) {
  std::string where =
      "offsets " + std::to_string(record.write_at) + "-" + std::to_string(record.read_at + record.copy_length);
  const platform::Position size = target.Size();
  if (size.ok() && size.value > record.original_length)
    where += " and " + std::to_string(record.original_length) + "-" + std::to_string(size.value);
  return where;
}

// What is left of a strip an earlier run did not finish: finished first
// when its record fits the file; a record that does not fit is dropped, and
// why goes into dropped.
StripOutcome FinishInterrupted(const char* path, StripTarget& target, const StripOptions& options,
                               std::string& dropped) {
  const EarlierStrip earlier = FinishEarlierStrip(target, options);
  if (earlier.error != 0)
    return {StripStatus::kFailed, CannotStrip(path, "fstat failed: " + platform::ErrorText(earlier.error))};
  if (earlier.found == EarlierStrip::Found::kRefused) return {StripStatus::kFailed, CannotStrip(path, earlier.refusal)};
  if (earlier.found == EarlierStrip::Found::kDropped)
    dropped = platform::QuoteName(path) + ": the record of an interrupted strip does not fit the file, which " +
              "another program changed since, so it was dropped unused: " + MayRepeat(*earlier.record, target) +
              " may hold repeated bytes; the file was stripped as it stands";
  if (earlier.found != EarlierStrip::Found::kFinished) return {};
  StripOutcome outcome = OutcomeOf(path, earlier.report, target);
  outcome.finished_interrupted = outcome.status == StripStatus::kStripped;
  outcome.appended_bytes = earlier.appended_bytes;
  return outcome;
}

}  // namespace

StripOutcome StripFile(const char* path, const CharTable& table, const StripOptions& options) {
  const auto stopped = [&] {
    PassReport report;
    report.signal_number = options.stop->signal_number;
    return StripOutcome{StripStatus::kInterrupted, CannotStrip(path, DescribeStoppedPass(report))};
  };
  if (OnPseudoFileSystem(path)) return {StripStatus::kFailed, CannotStrip(path, kPseudoFile)};
  platform::PosixFile file;
  if (const int error = OpenForStrip(path, options.stop, &file)) {
    if (options.stop != nullptr && options.stop->Requested()) return stopped();
    return {StripStatus::kCannotOpen, error == kNotRegularFile ? "not a regular file" : platform::ErrorText(error)};
  }
  // Held until the file is closed. Another strip of this file, which the
  // instance lock of another session does not hold off, waits here.
  platform::LockWait wait;
  if (options.lock_wait) wait.deadline = std::chrono::steady_clock::now() + *options.lock_wait;
  wait.on_long_wait = options.on_long_lock_wait;
  if (const int error = file.LockExclusive(wait)) {
    if (options.stop != nullptr && options.stop->Requested()) return stopped();
    if (error == ETIMEDOUT)
      return {StripStatus::kLockTimedOut, platform::QuoteName(path) + " is locked by another program"};
    return {StripStatus::kFailed,
            CannotStrip(path, "cannot lock it: " + platform::ErrorText(error) + "; the file was not changed")};
  }

  if (file.FileSystem().pseudo) return {StripStatus::kFailed, CannotStrip(path, kPseudoFile)};

  PosixStripTarget target(file);
  std::string dropped_record;
  const StripOutcome earlier = FinishInterrupted(path, target, options, dropped_record);
  if (earlier.status != StripStatus::kStripped) return earlier;
  // Stripped as UTF-8, text in UTF-16 or UTF-32 would be destroyed.
  if (options.utf8 && StartsWithWideTextMark(file))
    return {StripStatus::kFailed,
            platform::QuoteName(path) + " looks like UTF-16 (or UTF-32), not UTF-8; nothing was changed"};
  StripOutcome outcome = OutcomeOf(path, StripPass(target, table, options), target);
  const int close_error = file.Close();
  if (outcome.status == StripStatus::kStripped && close_error != 0)
    outcome = {StripStatus::kFailed, platform::QuoteName(path) + " was stripped completely, but closing it failed: " +
                                         platform::ErrorText(close_error)};
  outcome.finished_interrupted = earlier.finished_interrupted;
  outcome.appended_bytes = earlier.appended_bytes;
  // What -v tells is the whole of it: from the original before the
  // interrupted strip.
  if (earlier.finished_interrupted) outcome.original_bytes = earlier.original_bytes;
  // A dropped record fails the run even where the strip went well.
  if (!dropped_record.empty()) {
    const bool stripped = outcome.status == StripStatus::kStripped;
    outcome.message = dropped_record + (stripped ? "" : "; then " + outcome.message);
    if (stripped) outcome.status = StripStatus::kFailed;
  }
  return outcome;
}

}  // namespace quelbix
