// The in-place strip of one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "filter/char_table.h"
#include "filter/strip_kernel.h"
#include "platform/posix_file.h"
#include "platform/stop_signals.h"

namespace quelbix {

// The file operations the pass needs, so tests can make any of them fail.
class StripTarget {
 public:
  virtual ~StripTarget() = default;
  virtual platform::IoResult ReadAt(std::uint8_t* buffer, std::size_t size,
                                    std::uint64_t offset) = 0;
  virtual platform::IoResult WriteAt(const std::uint8_t* buffer, std::size_t size,
                                     std::uint64_t offset) = 0;
  virtual int Truncate(std::uint64_t length) = 0;
};

class PosixStripTarget final : public StripTarget {
 public:
  explicit PosixStripTarget(const platform::PosixFile& file) : file_(file) {}
  platform::IoResult ReadAt(std::uint8_t* buffer, std::size_t size,
                            std::uint64_t offset) override {
    return file_.ReadAt(buffer, size, offset);
  }
  platform::IoResult WriteAt(const std::uint8_t* buffer, std::size_t size,
                             std::uint64_t offset) override {
    return file_.WriteAt(buffer, size, offset);
  }
  int Truncate(std::uint64_t length) override { return file_.Truncate(length); }

 private:
  const platform::PosixFile& file_;
};

struct StripOptions {
  // Tuned with scripts/bench --sweep (256 MiB page-cached files, AVX-512
  // kernel): 128 KiB to 1 MiB measure within noise of each other, 64 KiB
  // and below pay for the extra calls (+15-25%), 2 MiB and up for leaving
  // the L2 cache. 256 KiB keeps the block in L2 also on CPUs with 512 KiB of
  // it, and the memory small; StripFile shrinks it to the size of a smaller
  // file.
  std::size_t block_size = 256 << 10;
  StripKernel kernel = nullptr;  // null: the dispatched one
  const platform::StopFlag* stop = nullptr;
};

enum class PassStatus {
  kDone,         // the file holds exactly its allowed bytes
  kInterrupted,  // stopped by a signal; file = stripped part + untouched rest
  kFailed,       // an I/O error; file = stripped part + untouched rest
  kDamaged,      // an I/O error also while closing the gap: stale bytes remain
};

struct PassReport {
  PassStatus status = PassStatus::kDone;
  int error = 0;              // errno of the failing call
  const char* failed_call = "";  // "read", "write" or "truncate"
  int signal_number = 0;
  std::uint64_t bytes_read = 0;  // of the original content, filtered
  std::uint64_t bytes_kept = 0;
  std::uint64_t final_length = 0;
};

// One pass front to back: each block's allowed bytes are written back behind
// the read position, then the file is cut to them. A pass cut short moves the
// unread rest down to close the gap, so no allowed byte is lost.
PassReport StripPass(StripTarget& target, const CharTable& table, std::uint8_t* buffer,
                     const StripOptions& options);

enum class StripStatus { kStripped, kCannotOpen, kInterrupted, kFailed };

struct StripOutcome {
  StripStatus status = StripStatus::kStripped;
  std::string message;  // why, for anything but kStripped
  int signal_number = 0;
};

// Opens path (an existing regular file, read-write, never created), strips it
// and closes it.
StripOutcome StripFile(const char* path, const CharTable& table, const StripOptions& options);

}  // namespace quelbix
