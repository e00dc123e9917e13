// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Where the progress record of a file lives: its extended attribute
// user.quelbix.strip, which any user who may strip the file can read, or,
// where the file system refuses user attributes, a file in this user's
// private state folder named after the file's identity.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/posix_file.h"

namespace quelbix {

inline constexpr const char* kRecordAttribute = "user.quelbix.strip";

class RecordPlace {
 public:
  explicit RecordPlace(const platform::PosixFile& file) : file_(file) {}

  // The stored image; ENODATA when the file has no record.
  int Load(std::vector<std::uint8_t>& image);
  int Save(std::span<const std::uint8_t> image);
  // Makes the last Save durable, with the file's data.
  int Sync();
  // ENODATA-free: a file without a record is fine.
  int Remove();
  // Why the state folder cannot be used, after a call failed for it.
  const std::string& StateFolderProblem() const { return state_folder_problem_; }

 private:
  int UseStateFile(bool create_folder);
  int LoadFromStateFile(std::vector<std::uint8_t>& image);

  const platform::PosixFile& file_;
  bool in_state_file_ = false;
  bool saved_ = false;
  platform::PosixFile state_file_;
  std::string state_path_;
  std::string state_folder_problem_;
};

// What progress record of an interrupted strip the file has, looking only.
enum class RecordState { kNone, kPending, kDamaged };
RecordState StripRecordState(const platform::PosixFile& file);

// Removes the file's record, whatever it holds; ENODATA when it has none.
int DropStripRecord(const platform::PosixFile& file);

}  // namespace quelbix
