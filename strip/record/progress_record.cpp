// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/record/progress_record.h"

#include <algorithm>
#include <cstring>

namespace quelbix {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'Q', 'L', 'B', 'X', 'S', 'T', 'R', 'P'};
constexpr std::uint32_t kFormatVersion = 1;
constexpr std::size_t kChecksumAt = kRecordSlotBytes - 8;
// In the stage word: the inline copy is the whole result.
constexpr std::uint32_t kHoldsResult = 0x100;

// Little-endian fields at fixed offsets.
class SlotWriter {
 public:
  explicit SlotWriter(std::array<std::uint8_t, kRecordSlotBytes>& slot) : slot_(slot) {}
  void Bytes(std::span<const std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), slot_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ += bytes.size();
  }
  void Word(std::uint64_t value, std::size_t size = 8) {
    for (std::size_t i = 0; i < size; ++i) slot_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
  }

 private:
  std::array<std::uint8_t, kRecordSlotBytes>& slot_;
  std::size_t at_ = 0;
};

class SlotReader {
 public:
  explicit SlotReader(std::span<const std::uint8_t> slot) : slot_(slot) {}
  std::span<const std::uint8_t> Bytes(std::size_t size) {
    const auto bytes = slot_.subspan(at_, size);
    at_ += size;
    return bytes;
  }
  std::uint64_t Word(std::size_t size = 8) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{slot_[at_++]} << (8 * i);
    return value;
  }

 private:
  std::span<const std::uint8_t> slot_;
  std::size_t at_ = 0;
};

// FNV-1a, 64 bits: enough to tell a torn or foreign slot.
std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ULL;
  return hash;
}

std::array<std::uint8_t, 32> TableBits(const CharTable& table) {
  std::array<std::uint8_t, 32> bits{};
  for (std::size_t value = 0; value < table.size(); ++value)
    if (table[value] != 0) bits[value / 8] = static_cast<std::uint8_t>(bits[value / 8] | (1u << (value % 8)));
  return bits;
}

CharTable TableOfBits(std::span<const std::uint8_t> bits) {
  CharTable table{};
  for (std::size_t value = 0; value < table.size(); ++value) table[value] = (bits[value / 8] >> (value % 8)) & 1;
  return table;
}

}  // namespace

std::array<std::uint8_t, kRecordSlotBytes> EncodeSlot(const StripRecord& record) {
  std::array<std::uint8_t, kRecordSlotBytes> slot{};
  SlotWriter out(slot);
  out.Bytes(kMagic);
  out.Word(kFormatVersion, 4);
  out.Word(static_cast<std::uint32_t>(record.stage) | (record.holds_result ? kHoldsResult : 0), 4);
  out.Word(record.sequence);
  out.Word(record.original_length);
  out.Word(record.copy_area_bytes);
  out.Word(record.read_at);
  out.Word(record.write_at);
  out.Word(record.copy_length);
  out.Word(record.copy_at);
  out.Word(record.file.file_system);
  out.Word(record.file.inode);
  out.Word(record.file.generation);
  out.Bytes(TableBits(record.table));
  const std::size_t inline_length = record.copy_at == kCopyInRecord ? record.inline_copy.size() : 0;
  out.Word(inline_length, 4);
  out.Bytes(std::span(record.inline_copy).first(inline_length));
  const std::uint64_t checksum = Checksum(std::span(slot).first(kChecksumAt));
  for (std::size_t i = 0; i < 8; ++i) slot[kChecksumAt + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
  return slot;
}

std::optional<StripRecord> DecodeSlot(std::span<const std::uint8_t> slot) {
  if (slot.size() != kRecordSlotBytes) return std::nullopt;
  SlotReader checksum_field(slot.subspan(kChecksumAt));
  if (checksum_field.Word() != Checksum(slot.first(kChecksumAt))) return std::nullopt;
  SlotReader in(slot);
  const auto magic = in.Bytes(kMagic.size());
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) return std::nullopt;
  if (in.Word(4) != kFormatVersion) return std::nullopt;
  StripRecord record;
  const std::uint64_t flags = in.Word(4);
  record.holds_result = (flags & kHoldsResult) != 0;
  const std::uint64_t stage = flags & ~std::uint64_t{kHoldsResult};
  if (stage != static_cast<std::uint32_t>(RecordStage::kStripping) &&
      stage != static_cast<std::uint32_t>(RecordStage::kMovingRest))
    return std::nullopt;
  record.stage = static_cast<RecordStage>(stage);
  record.sequence = in.Word();
  record.original_length = in.Word();
  record.copy_area_bytes = in.Word();
  record.read_at = in.Word();
  record.write_at = in.Word();
  record.copy_length = in.Word();
  record.copy_at = in.Word();
  record.file.file_system = in.Word();
  record.file.inode = in.Word();
  record.file.generation = in.Word();
  record.table = TableOfBits(in.Bytes(32));
  const std::uint64_t inline_length = in.Word(4);
  if (inline_length > kInlineCopyBytes) return std::nullopt;
  const auto copy = in.Bytes(static_cast<std::size_t>(inline_length));
  record.inline_copy.assign(copy.begin(), copy.end());
  // Positions that no strip can have left.
  const bool in_order = record.write_at <= record.read_at && record.read_at <= record.original_length &&
                        (record.holds_result || record.copy_length <= record.original_length - record.read_at);
  // A record is outside input (anyone who may write the file may write its
  // attribute): its copy must lie in one of the two areas past the end.
  const bool areas_fit =
      record.copy_area_bytes <= record.original_length && record.original_length <= (std::uint64_t{1} << 62);
  const bool copy_fits = record.copy_at == kCopyInRecord
                             ? record.copy_length == inline_length
                             : areas_fit && record.copy_length <= record.copy_area_bytes &&
                                   (record.copy_at == record.original_length ||
                                    record.copy_at == record.original_length + record.copy_area_bytes);
  const bool result_fits =
      !record.holds_result || (record.ReadAll() && record.write_at == inline_length && record.copy_at == kCopyInRecord);
  if (!in_order || !areas_fit) return std::nullopt;
  if (record.holds_result) return result_fits ? std::optional(record) : std::nullopt;
  if (!copy_fits) return std::nullopt;
  return record;
}

std::optional<StripRecord> NewestRecord(std::span<const std::uint8_t> image) {
  std::optional<StripRecord> newest;
  for (std::size_t at = 0; at + kRecordSlotBytes <= image.size(); at += kRecordSlotBytes) {
    std::optional<StripRecord> record = DecodeSlot(image.subspan(at, kRecordSlotBytes));
    if (record && (!newest || record->sequence > newest->sequence)) newest = std::move(record);
  }
  return newest;
}

RecordImage::RecordImage(std::span<const std::uint8_t> image) {
  bytes_.fill(0);
  std::copy_n(image.begin(), std::min(image.size(), bytes_.size()), bytes_.begin());
}

void RecordImage::Put(const StripRecord& record) {
  const auto slot = EncodeSlot(record);
  std::copy(slot.begin(), slot.end(),
            bytes_.begin() + static_cast<std::ptrdiff_t>((record.sequence % 2) * kRecordSlotBytes));
}

bool RecordFitsFile(const StripRecord& record, const platform::FileIdentity& file, std::uint64_t length) {
  // The file system is not compared: the record is the file's own attribute,
  // or a state file whose name holds it already, and XFS names its file
  // system after the device, which changes when a disk comes back on another
  // loop device or port.
  if (record.file.inode != file.inode || record.file.generation != file.generation) return false;
  // Cut already, but the record not yet removed.
  if (record.ReadAll() && length == record.write_at) return true;
  return length >= record.original_length && length <= record.FileEndWithCopies();
}

}  // namespace quelbix
