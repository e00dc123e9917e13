// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/record/record_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/xdg_dirs.h"
#include "strip/record/progress_record.h"

namespace quelbix {

namespace {

bool NoUserAttributes(int error) { return error == EOPNOTSUPP || error == ENOTSUP; }

// The attribute does not fit beside the file's other attributes.
bool NoRoomForAttribute(int error) { return error == ENOSPC || error == E2BIG; }

// <file system>-<inode>-<generation>.strip, which names one file for as long
// as it exists.
std::string StateFileName(const platform::FileIdentity& identity) {
  char name[80];
  std::snprintf(name, sizeof name, "%016llx-%llu-%llu.strip", static_cast<unsigned long long>(identity.file_system),
                static_cast<unsigned long long>(identity.inode), static_cast<unsigned long long>(identity.generation));
  return name;
}

// Only a record of our own, in a folder of our own, is read.
bool IsOurOwnFile(const platform::PosixFile& file) {
  struct stat info {};
  return ::fstat(file.Fd(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & 022) == 0;
}

}  // namespace

int RecordPlace::UseStateFile(bool create_folder) {
  in_state_file_ = true;
  if (!state_path_.empty()) return 0;
  const platform::RuntimeFolder folder = platform::StateFolder(create_folder);
  if (folder.path.empty()) {
    state_folder_problem_ = folder.problem;
    return folder.problem.empty() ? ENODATA : EACCES;
  }
  const platform::FileIdentity identity = file_.Identity();
  if (!identity.ok()) return identity.error;
  state_path_ = folder.path + "/" + StateFileName(identity);
  return 0;
}

int RecordPlace::LoadFromStateFile(std::vector<std::uint8_t>& image) {
  // A state folder that exists but is no longer private may hold a record
  // that cannot be trusted or ruled out.
  if (const int error = UseStateFile(false)) return error;
  platform::PosixFile state = platform::PosixFile::Open(state_path_.c_str(), O_RDONLY | O_NOFOLLOW);
  if (!state.IsOpen()) return errno == ENOENT ? ENODATA : errno;
  if (!IsOurOwnFile(state)) return ENODATA;
  image.resize(kRecordImageBytes);
  const platform::IoResult got = state.ReadAt(image.data(), image.size(), 0);
  if (!got.ok()) return got.error;
  image.resize(got.bytes);
  return 0;
}

// Looking creates nothing: the state folder is made by the first Save that
// needs it.
int RecordPlace::Load(std::vector<std::uint8_t>& image) {
  const int error = file_.GetAttribute(kRecordAttribute, image);
  if (error == ENODATA) {
    // A record that did not fit in an attribute, if a state folder exists.
    const int from_state = LoadFromStateFile(image);
    if (from_state != 0) in_state_file_ = false;
    return from_state;
  }
  if (!NoUserAttributes(error)) return error;
  return LoadFromStateFile(image);
}

int RecordPlace::Save(std::span<const std::uint8_t> image) {
  if (!in_state_file_) {
    const int error = file_.SetAttribute(kRecordAttribute, image);
    // Only the first save may move the record: a later one must not leave an
    // older record in the attribute behind.
    const bool first = !saved_;
    saved_ = true;
    if (!NoUserAttributes(error) && !(first && NoRoomForAttribute(error))) return error;
  }
  if (const int state_error = UseStateFile(true)) return state_error == ENODATA ? EACCES : state_error;
  bool created = false;
  if (!state_file_.IsOpen()) {
    state_file_ = platform::PosixFile::Open(state_path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    created = state_file_.IsOpen();
    if (!created && errno == EEXIST) state_file_ = platform::PosixFile::Open(state_path_.c_str(), O_RDWR | O_NOFOLLOW);
    if (!state_file_.IsOpen()) return errno;
    if (!IsOurOwnFile(state_file_)) return EACCES;
  }
  const platform::IoResult put = state_file_.WriteAt(image.data(), image.size(), 0);
  const int error = put.ok() && put.bytes != image.size() ? ENOSPC : put.error;
  // A first record that did not fit must not stay behind as a damaged one.
  if (error != 0 && created) {
    state_file_.Close();
    ::unlink(state_path_.c_str());
  }
  return error;
}

// The file's data and its record reach the disk by the same call: a record
// vouches for writes that its sync makes durable.
int RecordPlace::Sync() {
  if (in_state_file_) {
    if (const int error = file_.DataSync()) return error;
    return state_file_.IsOpen() ? state_file_.DataSync() : 0;
  }
  // fdatasync need not carry an attribute to the disk; fsync does.
  return file_.Sync();
}

int RecordPlace::Remove() {
  if (in_state_file_) {
    state_file_.Close();
    if (::unlink(state_path_.c_str()) != 0 && errno != ENOENT) return errno;
    return 0;
  }
  const int error = file_.RemoveAttribute(kRecordAttribute);
  return error == ENODATA || NoUserAttributes(error) ? 0 : error;
}

RecordState StripRecordState(const platform::PosixFile& file) {
  RecordPlace place(file);
  std::vector<std::uint8_t> image;
  const int error = place.Load(image);
  if (error == ENODATA) return RecordState::kNone;
  if (error != 0) return RecordState::kDamaged;
  return ReadImage(image).kind == ImageContents::Kind::kRecord ? RecordState::kPending : RecordState::kDamaged;
}

int DropStripRecord(const platform::PosixFile& file) {
  RecordPlace place(file);
  std::vector<std::uint8_t> image;
  // Whatever the attribute or state file holds, even what cannot be read.
  if (place.Load(image) == ENODATA) return ENODATA;
  return place.Remove();
}

}  // namespace quelbix
