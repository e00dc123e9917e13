// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The strip's file operations on a real file, and its progress record where
// RecordPlace keeps it.
#pragma once

#include <cerrno>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix_file.h"
#include "strip/common/strip_target.h"
#include "strip/record/record_place.h"

namespace quelbix {

class PosixStripTarget final : public StripTarget {
 public:
  explicit PosixStripTarget(const platform::PosixFile& file) : file_(file), record_(file) {}
  platform::IoResult ReadAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset) override {
    return file_.ReadAt(buffer, size, offset);
  }
  // The checks of the record read with a call of their own (preadv), apart
  // from the pass's preads.
  platform::IoResult ReadToCheck(std::uint8_t* buffer, std::size_t size, std::uint64_t offset) override {
    return file_.ReadVectorAt(buffer, size, offset);
  }
  platform::IoResult WriteAt(const std::uint8_t* buffer, std::size_t size, std::uint64_t offset) override {
    return file_.WriteAt(buffer, size, offset);
  }
  int Truncate(std::uint64_t length) override { return file_.Truncate(length); }
  platform::Position Size() override { return file_.Size(); }
  int DataSync() override { return file_.DataSync(); }
  void StartWriteback(std::uint64_t offset, std::uint64_t length) override {
    // Only a head start: the sync before the cut still waits for all of it.
    file_.StartWriteback(offset, length);
  }
  int SyncFileSystem() override { return file_.SyncFileSystem(); }
  platform::Position NextData(std::uint64_t offset) override { return file_.NextData(offset); }
  platform::Position NextHole(std::uint64_t offset) override { return file_.NextHole(offset); }
  int PunchHole(std::uint64_t offset, std::uint64_t length) override { return file_.PunchHole(offset, length); }
  int Allocate(std::uint64_t offset, std::uint64_t length) override { return file_.Allocate(offset, length); }
  platform::Allocation Allocated() override { return file_.Allocated(); }
  int CopyWithin(std::uint64_t from, std::uint64_t to, std::uint64_t length) override {
    const int error = file_.CopyWithin(from, to, length);
    // Some file systems cannot copy within a file in the kernel.
    return error == EXDEV || error == EINVAL || error == EOPNOTSUPP ? StripTarget::CopyWithin(from, to, length) : error;
  }
  int LoadRecord(std::vector<std::uint8_t>& image) override { return record_.Load(image); }
  int SaveRecord(std::span<const std::uint8_t> image) override { return record_.Save(image); }
  int SyncRecord() override { return record_.Sync(); }
  int RemoveRecord() override { return record_.Remove(); }
  std::string RecordPlaceProblem() override { return record_.StateFolderProblem(); }
  platform::FileIdentity Identity() override { return file_.Identity(); }
  platform::FileSystemFacts FileSystem() override { return file_.FileSystem(); }
  std::uint64_t FileSizeLimit() override { return platform::FileSizeLimit(); }

 private:
  const platform::PosixFile& file_;
  RecordPlace record_;
};

}  // namespace quelbix
