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
// Its image is two slots of the same layout, each round's record written
// into the older one, so that one torn by a power cut leaves the one before
// it: each has a sequence number and a checksum, and the newest valid one
// counts. A record vouches with hashes for what the next run relies on
// (strip/record/content_hash.h): the stripped part [0, write_at), the copy,
// and the first bytes past what it covers, which the next round's first
// write overwrites, so that a slot damaged later is never trusted blindly.
// The format of the first release (1), without hashes, is still read.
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
inline constexpr std::size_t kInlineCopyBytes = 208;
// How many bytes past what a record covers its hash vouches for.
inline constexpr std::uint64_t kBeyondBytes = 4096;
// copy_at of a copy the slot holds itself.
inline constexpr std::uint64_t kCopyInRecord = ~std::uint64_t{0};
// The format written now; the strip's mode is its own field: bytes by the
// set, or UTF-8 text (strip/kernels/utf8_kernels.h).
inline constexpr std::uint32_t kRecordFormat = 2;
inline constexpr std::uint32_t kByteSetMode = 1;
inline constexpr std::uint32_t kUtf8Mode = 2;

enum class RecordStage : std::uint32_t {
  kStripping = 1,   // the pass drops what the table does not allow
  kMovingRest = 2,  // the repair moves the rest down unchanged
};

struct StripRecord {
  RecordStage stage = RecordStage::kStripping;
  std::uint32_t mode = kByteSetMode;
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
  // The copy areas may have been made: the file is original_length or
  // FileEndWithCopies() long (or write_at, once read all and cut).
  bool areas_made = false;
  // They were made: the file grew by them before this record was saved.
  bool areas_exist = false;
  // The format the record was read in: 1 has none of the hashes below.
  std::uint32_t format = kRecordFormat;
  // XXH3 of file[0, write_at), of the copy in its area, and of the
  // beyond_length bytes from CoveredEnd() (with holds_result: from
  // write_at, the original's bytes the result does not reach).
  std::uint64_t prefix_hash = 0;
  std::uint64_t copy_hash = 0;
  bool copy_vouched = false;  // copy_hash holds (a copy that could not be read back has none)
  std::uint64_t beyond_hash = 0;
  std::uint64_t beyond_length = 0;

  // Where the copy areas end: the longest the file grows while the record holds.
  std::uint64_t FileEndWithCopies() const { return original_length + 2 * copy_area_bytes; }
  // The longest the strip can have left the file: bytes past it were
  // appended by another program.
  std::uint64_t EndLeft() const { return areas_made ? FileEndWithCopies() : original_length; }
  // Writes under this record stay below here.
  std::uint64_t CoveredEnd() const { return holds_result ? write_at : read_at + copy_length; }
  std::uint64_t BeyondBegin() const { return CoveredEnd(); }
  bool ReadAll() const { return read_at == original_length; }
};

// The record as its slot stores it, and the slot read back.
std::array<std::uint8_t, kRecordSlotBytes> EncodeSlot(const StripRecord& record);
std::optional<StripRecord> DecodeSlot(std::span<const std::uint8_t> slot);

// What a stored image holds: the record that counts, or damage (no valid
// slot, or an image of another size). A valid slot beside a damaged one
// cannot prove by itself that it is the newer one, or that the round after
// it never wrote: the caller checks its beyond hash against the file.
struct ImageContents {
  enum class Kind { kRecord, kDamaged };
  Kind kind = Kind::kDamaged;
  std::optional<StripRecord> record;
  bool beside_damage = false;  // the record's other slot is damaged
  // The record of the round before, in the other slot: it counts where the
  // newer one does not match the file (torn from its data by a power cut)
  // and it does.
  std::optional<StripRecord> older;
};
ImageContents ReadImage(std::span<const std::uint8_t> image);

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

// Whether a record is of this file: its inode and generation.
bool RecordIsOfFile(const StripRecord& record, const platform::FileIdentity& file);

// How a file's length stands to what a strip under the record can have left.
enum class LengthFit {
  kFits,        // one of the lengths the record allows
  kCutAlready,  // read all and cut to the result; only the record is left
  kAppendedTo,  // longer: bytes were added past the end the strip left
  kCut,         // shorter, or between: another program cut or grew it
};
LengthFit FitOfLength(const StripRecord& record, std::uint64_t length);

}  // namespace quelbix
