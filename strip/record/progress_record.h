// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The progress record of a strip under way, kept with the file so that the
// next run can finish a strip that was killed, crashed or lost its power.
//
// While the record holds, the allowed bytes of the original are exactly:
// the file's [0, write_at), then the allowed bytes (by the record's table,
// or all of them when the rest is being moved down) of the original's
// [read_at, original_length). The original's bytes from read_at on are in
// the file at their own offsets, except [read_at, read_at + copy_length),
// which the copy holds. Writes of the pass go below read_at + copy_length
// only, so the record stays true until the next one replaces it.
//
// Its image is two slots of the same layout, written in turn, so that one
// torn by a power cut leaves the one before it: each has a sequence number
// and a checksum, and the newest valid one counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/posix_file.h"
#include "settings/char_table.h"

namespace quelbix {

// Small enough for an attribute on a file system of 1 KiB blocks.
inline constexpr std::size_t kRecordSlotBytes = 384;
inline constexpr std::size_t kRecordImageBytes = 2 * kRecordSlotBytes;
// The longest copy a slot holds itself.
inline constexpr std::size_t kInlineCopyBytes = 224;
// copy_at of a copy the slot holds itself.
inline constexpr std::uint64_t kCopyInRecord = ~std::uint64_t{0};

enum class RecordStage : std::uint32_t {
  kStripping = 1,   // the pass drops what the table does not allow
  kMovingRest = 2,  // the repair moves the rest down unchanged
};

struct StripRecord {
  RecordStage stage = RecordStage::kStripping;
  std::uint64_t sequence = 0;
  std::uint64_t original_length = 0;
  // The two copy areas lie at the original's end, at [original_length,
  // original_length + copy_area_bytes) and the next as many bytes.
  std::uint64_t copy_area_bytes = 0;
  std::uint64_t read_at = 0;
  std::uint64_t write_at = 0;
  std::uint64_t copy_length = 0;
  std::uint64_t copy_at = kCopyInRecord;
  CharTable table{};  // only zero and one: the set the strip began with
  platform::FileIdentity file;
  std::vector<std::uint8_t> inline_copy;  // copy_length bytes when copy_at is kCopyInRecord
  // The inline copy is the whole result, [0, write_at), rather than the
  // original's bytes from read_at on (which is then its end).
  bool holds_result = false;

  // Where the copy areas end: the longest the file grows while the record holds.
  std::uint64_t FileEndWithCopies() const { return original_length + 2 * copy_area_bytes; }
  bool ReadAll() const { return read_at == original_length; }
};

// The record as its slot stores it, and the slot read back.
std::array<std::uint8_t, kRecordSlotBytes> EncodeSlot(const StripRecord& record);
std::optional<StripRecord> DecodeSlot(std::span<const std::uint8_t> slot);

// The newest valid slot of an image, if any.
std::optional<StripRecord> NewestRecord(std::span<const std::uint8_t> image);

// An image with record in its turn's slot and the slot before it kept.
class RecordImage {
 public:
  RecordImage() { bytes_.fill(0); }
  explicit RecordImage(std::span<const std::uint8_t> image);
  void Put(const StripRecord& record);
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, kRecordImageBytes> bytes_;
};

// Whether a record may be believed for a file of this identity and length:
// the same file, and a length that a strip under this record can have left.
bool RecordFitsFile(const StripRecord& record, const platform::FileIdentity& file, std::uint64_t length);

}  // namespace quelbix
