// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/record/progress_record.h"

#include <algorithm>
#include <cstring>

namespace quelbix {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'Q', 'L', 'B', 'X', 'S', 'T', 'R', 'P'};
constexpr std::size_t kChecksumAt = kRecordSlotBytes - 8;
// In the stage word: the inline copy is the whole result; the copy areas
// may have been made.
constexpr std::uint32_t kHoldsResult = 0x100;
constexpr std::uint32_t kAreasMade = 0x200;
constexpr std::uint32_t kCopyVouched = 0x400;
constexpr std::uint32_t kAreasExist = 0x800;
// The longest copy a slot of the first release held itself.
constexpr std::size_t kFormat1InlineCopyBytes = 224;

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
  out.Word(kRecordFormat, 4);
  out.Word(static_cast<std::uint32_t>(record.stage) | (record.holds_result ? kHoldsResult : 0) |
               (record.areas_made ? kAreasMade : 0) | (record.copy_vouched ? kCopyVouched : 0) |
               (record.areas_exist ? kAreasExist : 0),
           4);
  out.Word(record.mode, 4);
  out.Word(record.beyond_length, 4);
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
  out.Word(record.prefix_hash);
  out.Word(record.copy_hash);
  out.Word(record.beyond_hash);
  out.Bytes(TableBits(record.table));
  const std::size_t inline_length = record.copy_at == kCopyInRecord ? record.inline_copy.size() : 0;
  out.Word(inline_length, 4);
  out.Bytes(std::span(record.inline_copy).first(inline_length));
  const std::uint64_t checksum = Checksum(std::span(slot).first(kChecksumAt));
  for (std::size_t i = 0; i < 8; ++i) slot[kChecksumAt + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
  return slot;
}

namespace {

// The fields after the stage word, in the first release's layout.
bool ReadFormat1(SlotReader& in, StripRecord& record) {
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
  return true;
}

bool ReadFormat2(SlotReader& in, StripRecord& record) {
  record.mode = static_cast<std::uint32_t>(in.Word(4));
  if (record.mode != kByteSetMode && record.mode != kUtf8Mode) return false;
  record.beyond_length = in.Word(4);
  ReadFormat1(in, record);
  record.prefix_hash = in.Word();
  record.copy_hash = in.Word();
  record.beyond_hash = in.Word();
  return record.beyond_length <= kBeyondBytes || record.holds_result;
}

// Positions that no strip can have left. A record is outside input (anyone
// who may write the file may write its attribute): its copy must lie in one
// of the two areas past the end.
bool Plausible(const StripRecord& record, std::uint64_t inline_length, std::size_t inline_limit) {
  if (inline_length > inline_limit) return false;
  const bool in_order = record.write_at <= record.read_at && record.read_at <= record.original_length &&
                        (record.holds_result || record.copy_length <= record.original_length - record.read_at);
  const bool areas_fit =
      record.copy_area_bytes <= record.original_length && record.original_length <= (std::uint64_t{1} << 62);
  if (!in_order || !areas_fit) return false;
  if (record.holds_result)
    return record.ReadAll() && record.write_at == inline_length && record.copy_at == kCopyInRecord &&
           record.beyond_length <= record.original_length - record.write_at;
  if (record.copy_at == kCopyInRecord) return record.copy_length == inline_length;
  return record.copy_length <= record.copy_area_bytes &&
         (record.copy_at == record.original_length ||
          record.copy_at == record.original_length + record.copy_area_bytes);
}

}  // namespace

std::optional<StripRecord> DecodeSlot(std::span<const std::uint8_t> slot) {
  if (slot.size() != kRecordSlotBytes) return std::nullopt;
  SlotReader checksum_field(slot.subspan(kChecksumAt));
  if (checksum_field.Word() != Checksum(slot.first(kChecksumAt))) return std::nullopt;
  SlotReader in(slot);
  const auto magic = in.Bytes(kMagic.size());
  if (!std::equal(magic.begin(), magic.end(), kMagic.begin())) return std::nullopt;
  StripRecord record;
  record.format = static_cast<std::uint32_t>(in.Word(4));
  if (record.format != 1 && record.format != kRecordFormat) return std::nullopt;
  const std::uint64_t flags = in.Word(4);
  record.holds_result = (flags & kHoldsResult) != 0;
  record.areas_made = (flags & kAreasMade) != 0 && record.format == kRecordFormat;
  record.copy_vouched = (flags & kCopyVouched) != 0 && record.format == kRecordFormat;
  record.areas_exist = (flags & kAreasExist) != 0 && record.areas_made;
  const std::uint64_t stage = flags & ~std::uint64_t{kHoldsResult | kAreasMade | kCopyVouched | kAreasExist};
  if (stage != static_cast<std::uint32_t>(RecordStage::kStripping) &&
      stage != static_cast<std::uint32_t>(RecordStage::kMovingRest))
    return std::nullopt;
  record.stage = static_cast<RecordStage>(stage);
  if (!(record.format == 1 ? ReadFormat1(in, record) : ReadFormat2(in, record))) return std::nullopt;
  record.table = TableOfBits(in.Bytes(32));
  const std::uint64_t inline_length = in.Word(4);
  // The first release kept longer copies in the slot.
  const std::size_t inline_limit = record.format == 1 ? kFormat1InlineCopyBytes : kInlineCopyBytes;
  if (inline_length > inline_limit) return std::nullopt;
  const auto copy = in.Bytes(static_cast<std::size_t>(inline_length));
  record.inline_copy.assign(copy.begin(), copy.end());
  if (!Plausible(record, inline_length, inline_limit)) return std::nullopt;
  return record;
}

ImageContents ReadImage(std::span<const std::uint8_t> image) {
  ImageContents contents;
  if (image.size() != kRecordImageBytes) {
    contents.kind = ImageContents::Kind::kDamaged;
    return contents;
  }
  int damaged = 0;
  for (std::size_t at = 0; at < image.size(); at += kRecordSlotBytes) {
    const auto slot = image.subspan(at, kRecordSlotBytes);
    std::optional<StripRecord> record = DecodeSlot(slot);
    if (!record) {
      // Never written: a first record leaves the other slot as zeros.
      if (std::any_of(slot.begin(), slot.end(), [](std::uint8_t byte) { return byte != 0; })) ++damaged;
      continue;
    }
    if (!contents.record || record->sequence > contents.record->sequence) std::swap(contents.record, record);
    if (record) contents.older = std::move(record);
  }
  if (contents.older && contents.older->sequence + 1 != contents.record->sequence) contents.older.reset();
  contents.beside_damage = damaged > 0;
  // An attribute that holds no valid slot at all was never a record of ours
  // that a run could take up: damaged, whatever it holds.
  contents.kind = contents.record ? ImageContents::Kind::kRecord : ImageContents::Kind::kDamaged;
  return contents;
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

bool RecordIsOfFile(const StripRecord& record, const platform::FileIdentity& file) {
  // The file system is not compared: the record is the file's own attribute,
  // or a state file whose name holds it already, and XFS names its file
  // system after the device, which changes when a disk comes back on another
  // loop device or port.
  return record.file.inode == file.inode && record.file.generation == file.generation;
}

LengthFit FitOfLength(const StripRecord& record, std::uint64_t length) {
  if (record.ReadAll() && length == record.write_at) return LengthFit::kCutAlready;
  const std::uint64_t original = record.original_length;
  if (record.format == 1)
    return length >= original && length <= record.FileEndWithCopies() ? LengthFit::kFits : LengthFit::kCut;
  if (length == original || (record.areas_made && length == record.FileEndWithCopies())) return LengthFit::kFits;
  return length > record.EndLeft() ? LengthFit::kAppendedTo : LengthFit::kCut;
}

}  // namespace quelbix
