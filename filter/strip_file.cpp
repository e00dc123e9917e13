#include "filter/strip_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "filter/strip_dispatch.h"
#include "platform/error_text.h"

namespace quelbix {

namespace {

constexpr int kOpenAttempts = 5;
// Stands in for an errno when the path names something other than a file.
constexpr int kNotRegularFile = -1;

bool StopRequested(const StripOptions& options) {
  return options.stop != nullptr && *options.stop != 0;
}

// After a pass stopped early the file holds the stripped part in [0, write),
// stale bytes in [write, rest) and the untouched rest from rest on. Moving the
// rest down closes the gap; on success the file is the stripped part followed
// by the rest. Returns 0 or the errno that stopped the move.
int CloseGap(StripTarget& target, std::uint8_t* buffer, std::size_t block_size,
             std::uint64_t write, std::uint64_t rest, std::uint64_t* final_length) {
  *final_length = write;
  if (write == rest) return 0;
  for (;;) {
    const platform::IoResult got = target.ReadAt(buffer, block_size, rest);
    if (!got.ok()) return got.error;
    if (got.bytes == 0) break;
    const platform::IoResult put = target.WriteAt(buffer, got.bytes, write);
    if (!put.ok()) return put.error;
    write += got.bytes;
    rest += got.bytes;
    *final_length = write;
  }
  return target.Truncate(write);
}

// The report's counts say where the pass stood: bytes_kept is the end of the
// stripped part, bytes_read the start of the untouched rest.
PassReport StopEarly(StripTarget& target, std::uint8_t* buffer, const StripOptions& options,
                     PassReport report) {
  const int gap_error = CloseGap(target, buffer, options.block_size, report.bytes_kept,
                                 report.bytes_read, &report.final_length);
  if (gap_error != 0) {
    report.status = PassStatus::kDamaged;
    if (report.error == 0) report.error = gap_error;
  }
  return report;
}

PassReport Interrupted(PassReport report, int signal_number) {
  report.status = PassStatus::kInterrupted;
  report.signal_number = signal_number;
  return report;
}

PassReport Failed(PassReport report, const char* call, int error) {
  report.status = PassStatus::kFailed;
  report.failed_call = call;
  report.error = error;
  return report;
}

}  // namespace

PassReport StripPass(StripTarget& target, const CharTable& table, std::uint8_t* buffer,
                     const StripOptions& options) {
  const StripKernel kernel = options.kernel ? options.kernel : ActiveKernel().kernel;
  // bytes_read is the first byte not yet read, bytes_kept where the next
  // kept byte goes.
  PassReport report;
  for (;;) {
    if (StopRequested(options))
      return StopEarly(target, buffer, options, Interrupted(report, *options.stop));
    const platform::IoResult got = target.ReadAt(buffer, options.block_size, report.bytes_read);
    if (!got.ok()) return StopEarly(target, buffer, options, Failed(report, "read", got.error));
    if (got.bytes == 0) break;
    const std::size_t kept = kernel(buffer, got.bytes, buffer, table);
    // Until something has been dropped, a fully kept block already stands
    // where it belongs.
    const bool in_place = report.bytes_kept == report.bytes_read && kept == got.bytes;
    if (kept > 0 && !in_place) {
      const platform::IoResult put = target.WriteAt(buffer, kept, report.bytes_kept);
      if (!put.ok()) {
        // The block's kept bytes are still in the buffer: put them back first.
        report = Failed(report, "write", put.error);
        const platform::IoResult retry = target.WriteAt(buffer, kept, report.bytes_kept);
        if (!retry.ok()) {
          // The failed write may have reached into this block's own bytes, so
          // the file can no longer be put back together from its content.
          report.status = PassStatus::kDamaged;
          report.final_length = report.bytes_kept;
          return report;
        }
        report.bytes_read += got.bytes;
        report.bytes_kept += kept;
        return StopEarly(target, buffer, options, report);
      }
    }
    report.bytes_read += got.bytes;
    report.bytes_kept += kept;
    if (got.bytes < options.block_size) break;
  }
  if (const int error = target.Truncate(report.bytes_kept))
    return StopEarly(target, buffer, options, Failed(report, "truncate", error));
  report.final_length = report.bytes_kept;
  return report;
}

namespace {

// An existing regular file, opened for reading and writing. O_NONBLOCK keeps
// a FIFO from blocking the open; it is refused just after.
int OpenForStrip(const char* path, platform::PosixFile* file, std::uint64_t* size) {
  int error = 0;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    *file = platform::PosixFile::Open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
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
      *size = static_cast<std::uint64_t>(info.st_size);
      return 0;
    }
    file->Close();
  }
  return error;
}

std::string DescribeFailure(const char* path, const PassReport& report) {
  std::string text = std::string("cannot strip \"") + path + "\": ";
  if (report.status == PassStatus::kInterrupted || report.signal_number != 0)
    text += "interrupted by signal " + std::to_string(report.signal_number);
  else
    text += std::string(report.failed_call) + " failed: " + platform::ErrorText(report.error);
  if (report.status == PassStatus::kDamaged)
    text += "; the file could not be put back together and holds stale bytes after offset " +
            std::to_string(report.final_length) + ": " + platform::ErrorText(report.error);
  else
    text += "; the file holds its first " + std::to_string(report.bytes_read) +
            " bytes stripped, followed by the rest unchanged (run again to finish)";
  return text;
}

}  // namespace

StripOutcome StripFile(const char* path, const CharTable& table, const StripOptions& options) {
  platform::PosixFile file;
  std::uint64_t size = 0;
  if (const int error = OpenForStrip(path, &file, &size))
    return {StripStatus::kCannotOpen,
            error == kNotRegularFile ? "not a regular file" : platform::ErrorText(error), 0};

  // A small file gets a small buffer: fresh memory costs start-up time.
  StripOptions effective = options;
  effective.block_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(options.block_size, std::max<std::uint64_t>(size, 1)));
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[effective.block_size]);

  PosixStripTarget target(file);
  const PassReport report = StripPass(target, table, buffer.get(), effective);
  const int close_error = file.Close();
  if (report.status == PassStatus::kDone && close_error == 0) return {};
  if (report.status == PassStatus::kDone)
    return {StripStatus::kFailed,
            std::string("cannot strip \"") + path + "\": close failed: " +
                platform::ErrorText(close_error),
            0};
  const StripStatus status =
      report.status == PassStatus::kInterrupted ? StripStatus::kInterrupted : StripStatus::kFailed;
  return {status, DescribeFailure(path, report), report.signal_number};
}

}  // namespace quelbix
