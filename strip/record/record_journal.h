// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Keeps the progress record of a pass ahead of its writes, so that whatever
// ends the run, the file and its record hold the original's allowed bytes
// exactly (strip/record/progress_record.h says how).
//
// A record holds for a run of writes: from the write position it names up
// to the read position it names, plus what its copy covers. A write that
// would reach further first moves the record up to where the pass stands,
// copying the original's bytes that the write will cover before they have
// been read. So the record changes only as often as the gap between the two
// positions is used up.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "settings/char_table.h"
#include "strip/common/byte_range.h"
#include "strip/common/strip_target.h"
#include "strip/record/content_hash.h"
#include "strip/record/progress_record.h"

namespace quelbix {

class StripJournal {
 public:
  // copy_area_bytes must be at least the longest single write. durable:
  // each record reaches the disk after the data it vouches for and before
  // the writes it covers, so that a power cut leaves what the next run
  // finishes; off on memory file systems, which a power cut empties anyway.
  StripJournal(StripTarget& target, const CharTable& table, std::uint64_t original_length,
               std::uint64_t copy_area_bytes, bool durable);

  // The strip reads the file as UTF-8 text; its records say so.
  void StripUtf8() { mode_ = kUtf8Mode; }

  // Takes up an interrupted strip's record, whose stripped part prefix has
  // hashed (the check that the record fits the file): puts its copy back,
  // so that the original's bytes from its read position on are all in the
  // file again.
  int Resume(const StripRecord& record, PrefixHash prefix);

  // The pass put bytes (or length zeros) at offset at, in order: the hash
  // that the next record gives the stripped part takes them in as they go.
  void Wrote(std::uint64_t at, std::span<const std::uint8_t> bytes) { prefix_.Put(at, bytes); }
  void WroteZeros(std::uint64_t at, std::uint64_t length) { prefix_.PutZeros(at, length); }
  // Before the write of bytes at offset at: their hash is taken while the
  // kernel has just left them in the cache, then Wrote counts it.
  void WillWrite(std::uint64_t at, std::span<const std::uint8_t> bytes) { prefix_.PutSoon(at, bytes); }

  // Before a write of [write_at, write_end) while the original's bytes from
  // read_at on are still to be read. Returns 0 when the write may go ahead.
  int Cover(std::uint64_t read_at, std::uint64_t write_at, std::uint64_t write_end);
  // Further records say the rest is moved down unchanged.
  void StartMovingRest() { stage_ = RecordStage::kMovingRest; }
  // Before the cut: everything is read and the file's result is [0, length).
  int Finish(std::uint64_t length);
  // Bytes another program appended to the file of an interrupted strip, at
  // [begin, end), past the end that strip left: they are to follow the
  // result, moved down unchanged, instead of the cut. Before Resume.
  void KeepAppended(std::uint64_t begin, std::uint64_t end) { appended_ = ByteRange{begin, end}; }
  bool keeps_appended() const { return appended_.has_value(); }
  // Instead of Finish, with the result at [0, length): the record that has
  // the appended bytes moved down behind it, which a resume then carries out.
  int HandOverAppended(std::uint64_t length);
  // The hash of the stripped part, for the resume that goes on from here.
  PrefixHash TakePrefix() { return std::move(prefix_); }
  // Instead of a pass: the whole result, short enough for the record, is
  // the record's, so that writing and cutting the file need one sync.
  int HoldWholeResult(std::span<const std::uint8_t> result);
  // After the cut, or once the file is whole again without the record.
  int Remove();

  bool active() const { return active_; }
  // Whether the file has grown by a copy area, which a cut must take off.
  bool used_copy_area() const { return used_copy_area_; }
  // The record on the file, while active.
  const StripRecord& record() const { return record_; }
  // A record could not be saved: the one before it still holds, and no
  // write may go ahead.
  bool record_failed() const { return record_failed_; }
  // What failed in the last call that did not return 0.
  const char* failed_call() const { return failed_call_; }

 private:
  // A new record for where the pass stands.
  int MoveUp(std::uint64_t read_at, std::uint64_t write_at, std::uint64_t write_end);
  int Save(StripRecord next);
  // The hashes by which next vouches for the file.
  int Vouch(StripRecord& next);
  // Grows the file by both copy areas at once, first saying so in a record,
  // so that its length is always one the record names.
  int MakeAreas(StripRecord& next);
  int GrowByAreas(const StripRecord& next);
  // The copy area that a record whose copy lies at copy_at leaves free.
  int AreaAfter(std::uint64_t copy_at) const;
  int Copy(std::uint64_t from, std::uint64_t length, StripRecord& next);
  int CopyAhead(std::uint64_t from, std::uint64_t length, StripRecord& next);
  int Fail(const char* call, int error);

  StripTarget& target_;
  const CharTable table_;
  const std::uint64_t original_length_;
  const std::uint64_t copy_area_bytes_;
  const bool durable_;
  RecordStage stage_ = RecordStage::kStripping;
  std::uint32_t mode_ = kByteSetMode;
  bool active_ = false;
  bool used_copy_area_ = false;
  bool record_failed_ = false;
  bool areas_made_ = false;  // the file is original_length_ + both areas long
  StripRecord record_;
  PrefixHash prefix_;
  RecordImage image_;
  std::uint64_t covered_end_ = 0;  // writes may reach up to here
  int next_area_ = 0;              // the copy area the record does not use
  const char* failed_call_ = nullptr;
  std::optional<ByteRange> appended_;
};

}  // namespace quelbix
