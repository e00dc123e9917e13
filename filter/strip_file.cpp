// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/strip_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>

#include "filter/strip_pass.h"
#include "filter/strip_report.h"
#include "filter/strip_target.h"
#include "platform/error_text.h"
#include "platform/quoted_name.h"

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
  if (!file.IsOpen() && errno == EWOULDBLOCK && IsRegularFile(path))
    file = platform::PosixFile(::open(path, kFlags));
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

std::string CannotStrip(const char* path, const std::string& why) {
  return "cannot strip " + platform::QuoteName(path) + ": " + why;
}

}  // namespace

StripOutcome StripFile(const char* path, const CharTable& table, const StripOptions& options) {
  const auto stopped = [&] {
    PassReport report;
    report.signal_number = options.stop->signal_number;
    return StripOutcome{StripStatus::kInterrupted, CannotStrip(path, DescribeStoppedPass(report))};
  };
  platform::PosixFile file;
  if (const int error = OpenForStrip(path, options.stop, &file)) {
    if (options.stop != nullptr && options.stop->Requested()) return stopped();
    return {StripStatus::kCannotOpen,
            error == kNotRegularFile ? "not a regular file" : platform::ErrorText(error)};
  }
  // Held until the file is closed. Another strip of this file, which the
  // instance lock of another session does not hold off, waits here.
  platform::LockWait wait;
  if (options.lock_wait) wait.deadline = std::chrono::steady_clock::now() + *options.lock_wait;
  wait.on_long_wait = options.on_long_lock_wait;
  if (const int error = file.LockExclusive(wait)) {
    if (options.stop != nullptr && options.stop->Requested()) return stopped();
    if (error == ETIMEDOUT) return {StripStatus::kLockTimedOut, platform::QuoteName(path) + " is locked by another program"};
    return {StripStatus::kFailed, CannotStrip(path, "cannot lock it: " + platform::ErrorText(error) +
                                                        "; the file was not changed")};
  }

  PosixStripTarget target(file);
  const PassReport report = StripPass(target, table, options);
  const int close_error = file.Close();
  if (report.status == PassStatus::kDone && close_error == 0)
    return {StripStatus::kStripped, {}, report.layout.next_to_read, report.layout.stripped_end};
  if (report.status == PassStatus::kDone)
    return {StripStatus::kFailed, platform::QuoteName(path) +
                                      " was stripped completely, but closing it failed: " +
                                      platform::ErrorText(close_error)};
  const StripStatus status =
      report.signal_number != 0 ? StripStatus::kInterrupted : StripStatus::kFailed;
  return {status, CannotStrip(path, DescribeStoppedPass(report))};
}

}  // namespace quelbix
