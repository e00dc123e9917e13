// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A file in memory for the strip pass, whose calls can be made to fail or to
// raise a signal.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "strip/common/strip_target.h"
#include "strip/pass/strip_pass.h"
#include "tests/support/temp_dir.h"

namespace quelbix::testing {

// Thrown where a kill lands: the content and record are what a killed run
// leaves in the page cache.
struct Killed {};

// What of the page cache a power cut leaves on the disk: what the last syncs
// made durable, and of what came after, nothing, the record alone, the data
// alone, or every other 4 KiB block of the data (a torn batch), with or
// without the record.
enum class PowerCut { kNothingSinceSync, kRecordOnly, kDataOnly, kEveryOtherBlock, kEveryOtherBlockAndRecord };

struct DiskState {
  Bytes content;
  std::vector<std::uint8_t> record;
};

class MemoryTarget : public StripTarget {
 public:
  explicit MemoryTarget(Bytes content) : content_(std::move(content)), durable_content_(content_) {}
  explicit MemoryTarget(const DiskState& disk)
      : content_(disk.content), record_(disk.record), durable_content_(disk.content), durable_record_(disk.record) {}

  int fail_read_at = -1;         // 0-based read call that fails with EIO
  std::int64_t bad_offset = -1;  // every read that covers it fails with EIO
  int fail_writes_from = -1;     // write calls from this one on fail with ENOSPC
  int fail_writes_count = 1;     // how many writes fail from there
  bool fail_truncate = false;
  int raise_at_read = -1;                    // read call before which SIGTERM is raised
  bool can_punch = false;                    // holes can be punched (they read as zeros)
  int kill_at_change = -1;                   // the change (write, copy, record, cut, sync) that a kill stops half way
  std::chrono::microseconds write_delay{0};  // each write takes this long: a pass behind its reader
  // ulimit -f: a write or cut past it fails with EFBIG, as with SIGXFSZ ignored.
  std::uint64_t file_size_limit = std::numeric_limits<std::uint64_t>::max();

  // Read by the pass's reader thread while the pass changes the content.
  platform::IoResult ReadAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset) override {
    const std::lock_guard<std::mutex> hold(content_lock_);
    const int call = reads_++;
    // To the process, as another program sends it: the reader blocks it.
    if (call == raise_at_read) ::kill(::getpid(), SIGTERM);
    if (call == fail_read_at) return {0, EIO};
    if (bad_offset >= 0 && offset <= static_cast<std::uint64_t>(bad_offset) &&
        static_cast<std::uint64_t>(bad_offset) < offset + size)
      return {0, EIO};
    if (offset >= content_.size()) return {0, 0};
    const std::size_t n = std::min<std::size_t>(size, content_.size() - offset);
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer);
    return {n, 0};
  }
  // Uncounted and never failing: the reads above are the pass's.
  platform::IoResult ReadToCheck(std::uint8_t* buffer, std::size_t size, std::uint64_t offset) override {
    const std::lock_guard<std::mutex> hold(content_lock_);
    if (offset >= content_.size()) return {0, 0};
    const std::size_t n = std::min<std::size_t>(size, content_.size() - offset);
    std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer);
    return {n, 0};
  }
  platform::IoResult WriteAt(const std::uint8_t* buffer, std::size_t size, std::uint64_t offset) override {
    const int call = writes_++;
    if (write_delay.count() > 0) std::this_thread::sleep_for(write_delay);
    if (offset + size > file_size_limit) return {0, EFBIG};
    if (KilledNow()) {
      Place(buffer, size / 2, offset);
      throw Killed{};
    }
    if (fail_writes_from >= 0 && call >= fail_writes_from && call < fail_writes_from + fail_writes_count) {
      // A failing write may still have put part of its bytes down.
      const std::size_t partial = size / 2;
      Place(buffer, partial, offset);
      return {partial, ENOSPC};
    }
    Place(buffer, size, offset);
    return {size, 0};
  }
  int Truncate(std::uint64_t length) override {
    const std::lock_guard<std::mutex> hold(content_lock_);
    if (KilledNow()) throw Killed{};
    if (fail_truncate) return EIO;
    if (length > file_size_limit) return EFBIG;
    ++truncates_;
    content_.resize(length);
    return 0;
  }
  platform::Position Size() override {
    const std::lock_guard<std::mutex> hold(content_lock_);
    return {content_.size(), 0};
  }
  int PunchHole(std::uint64_t offset, std::uint64_t length) override {
    if (!can_punch) return EOPNOTSUPP;
    const std::lock_guard<std::mutex> hold(content_lock_);
    if (KilledNow()) throw Killed{};
    std::fill_n(content_.begin() + static_cast<std::ptrdiff_t>(offset), length, 0);
    return 0;
  }
  // In memory, apart from the reads and writes the faults count.
  int CopyWithin(std::uint64_t from, std::uint64_t to, std::uint64_t length) override {
    if (fail_copies) return ENOSPC;
    if (from + length > content_.size()) return EIO;
    if (to + length > file_size_limit) return EFBIG;
    const Bytes copy = Slice(content_, from, from + length);
    if (KilledNow()) {
      Place(copy.data(), copy.size() / 2, to);
      throw Killed{};
    }
    Place(copy.data(), copy.size(), to);
    return 0;
  }
  int LoadRecord(std::vector<std::uint8_t>& image) override {
    if (record_.empty()) return ENODATA;
    image = record_;
    return 0;
  }
  int SaveRecord(std::span<const std::uint8_t> image) override {
    if (KilledNow()) throw Killed{};
    const int save = record_saves_++;
    if (fail_record_saves_from >= 0 && save >= fail_record_saves_from) return EIO;
    record_.assign(image.begin(), image.end());
    return 0;
  }
  int RemoveRecord() override {
    if (KilledNow()) throw Killed{};
    record_.clear();
    return 0;
  }
  platform::FileIdentity Identity() override { return {1, 2, 3, 0}; }
  std::uint64_t FileSizeLimit() override { return file_size_limit; }
  // fdatasync: the data; fsync: the data and the record (an attribute).
  // A kill there stops the sync before it starts.
  int DataSync() override {
    const std::lock_guard<std::mutex> hold(content_lock_);
    if (KilledNow()) throw Killed{};
    durable_content_ = content_;
    return 0;
  }
  int SyncRecord() override {
    const std::lock_guard<std::mutex> hold(content_lock_);
    if (KilledNow()) throw Killed{};
    durable_content_ = content_;
    durable_record_ = record_;
    return 0;
  }
  DiskState AfterPowerCut(PowerCut cut) const {
    const bool with_record = cut == PowerCut::kRecordOnly || cut == PowerCut::kEveryOtherBlockAndRecord;
    DiskState disk{durable_content_, with_record ? record_ : durable_record_};
    if (cut == PowerCut::kDataOnly) disk.content = content_;
    if (cut == PowerCut::kEveryOtherBlock || cut == PowerCut::kEveryOtherBlockAndRecord) {
      constexpr std::size_t kDiskBlock = 4096;
      disk.content.resize(content_.size());
      for (std::size_t at = 0; at < content_.size(); at += 2 * kDiskBlock)
        std::copy_n(content_.begin() + static_cast<std::ptrdiff_t>(at), std::min(kDiskBlock, content_.size() - at),
                    disk.content.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return disk;
  }

  const Bytes& content() const { return content_; }
  // Another program's append, between runs.
  void Append(const Bytes& bytes) {
    content_.insert(content_.end(), bytes.begin(), bytes.end());
    durable_content_ = content_;
  }
  int changes() const { return changes_; }
  // The progress record the pass left, empty when it left none.
  const std::vector<std::uint8_t>& record() const { return record_; }
  int fail_record_saves_from = -1;  // record saves from this one on fail with EIO
  bool fail_copies = false;         // copies within the file fail with ENOSPC
  int writes() const { return writes_; }
  int record_saves() const { return record_saves_; }
  int truncates() const { return truncates_; }

 private:
  void Place(const std::uint8_t* buffer, std::size_t size, std::uint64_t offset) {
    const std::lock_guard<std::mutex> hold(content_lock_);
    if (offset + size > content_.size()) content_.resize(offset + size);
    std::copy_n(buffer, size, content_.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  bool KilledNow() { return changes_++ == kill_at_change; }
  static Bytes Slice(const Bytes& bytes, std::uint64_t begin, std::uint64_t end) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(begin), bytes.begin() + static_cast<std::ptrdiff_t>(end));
  }
  std::mutex content_lock_;
  Bytes content_;
  std::vector<std::uint8_t> record_;
  Bytes durable_content_;
  std::vector<std::uint8_t> durable_record_;
  int record_saves_ = 0;
  int changes_ = 0;
  int reads_ = 0;
  int writes_ = 0;
  int truncates_ = 0;
};

}  // namespace quelbix::testing
