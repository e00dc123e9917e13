// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/record/record_journal.h"

#include <algorithm>

namespace quelbix {

namespace {

// Records for writes that trail the read position copy ahead only while the
// gap is below this share of the copy area.
constexpr std::uint64_t kCopyAheadBelowGapShare = 32;

CharTable ZeroOrOne(const CharTable& table) {
  CharTable bits{};
  for (std::size_t value = 0; value < table.size(); ++value) bits[value] = table[value] != 0 ? 1 : 0;
  return bits;
}

}  // namespace

StripJournal::StripJournal(StripTarget& target, const CharTable& table, std::uint64_t original_length,
                           std::uint64_t copy_area_bytes, bool durable)
    : target_(target),
      table_(ZeroOrOne(table)),
      original_length_(original_length),
      copy_area_bytes_(std::min(copy_area_bytes, original_length)),
      durable_(durable) {}

int StripJournal::AreaAfter(std::uint64_t copy_at) const { return copy_at == original_length_ ? 1 : 0; }

int StripJournal::Fail(const char* call, int error) {
  failed_call_ = call;
  return error;
}

int StripJournal::Resume(const StripRecord& record, PrefixHash prefix) {
  record_ = record;
  mode_ = record.mode;
  image_.Put(record);
  active_ = true;
  stage_ = record.stage;
  prefix_ = std::move(prefix);
  covered_end_ = record.read_at + record.copy_length;
  if (record.areas_made) {
    const platform::Position size = target_.Size();
    // Bytes appended since follow the areas, if they were made.
    const std::uint64_t end = appended_ ? appended_->begin : size.ok() ? size.value : 0;
    areas_made_ = end == record.FileEndWithCopies();
    used_copy_area_ = true;
  }
  if (record.copy_length == 0) return 0;
  if (record.copy_at == kCopyInRecord) {
    const platform::IoResult put =
        target_.WriteAt(record.inline_copy.data(), record.inline_copy.size(), record.read_at);
    return put.ok() ? 0 : Fail("write", put.error);
  }
  used_copy_area_ = true;
  next_area_ = AreaAfter(record.copy_at);
  if (const int error = target_.CopyWithin(record.copy_at, record.read_at, record.copy_length))
    return Fail("copy", error);
  return 0;
}

int StripJournal::Copy(std::uint64_t from, std::uint64_t length, StripRecord& next) {
  next.copy_length = length;
  if (length <= kInlineCopyBytes) {
    next.copy_at = kCopyInRecord;
    next.inline_copy.resize(static_cast<std::size_t>(length));
    const platform::IoResult got = target_.ReadAt(next.inline_copy.data(), next.inline_copy.size(), from);
    if (!got.ok()) return Fail("read", got.error);
    return got.bytes == length ? 0 : Fail("read", EIO);
  }
  // Never the area the record in force uses.
  next.copy_at = original_length_ + static_cast<std::uint64_t>(next_area_) * copy_area_bytes_;
  if (const int error = MakeAreas(next)) return error;
  if (const int error = target_.CopyWithin(from, next.copy_at, length)) return Fail("copy", error);
  // A copy that cannot be read back is not vouched for: the next run then
  // relies on the stripped part's hash and the length alone.
  next.copy_vouched = HashOfRange(target_, next.copy_at, length, next.copy_hash) == 0;
  return 0;
}

int StripJournal::MakeAreas(StripRecord& next) {
  next.areas_made = true;
  if (!areas_made_)
    if (const int error = GrowByAreas(next)) return error;
  // Before a copy goes into an area, a record says that the areas exist:
  // until then, one that says they may have been made leaves them empty, and
  // the file's length and bytes tell what another program appended.
  if (!record_.areas_exist) {
    StripRecord again = record_;
    if (const int error = Save(std::move(again))) return error;
  }
  return 0;
}

int StripJournal::GrowByAreas(const StripRecord& next) {
  if (!record_.areas_made || !active_ || record_.copy_area_bytes != copy_area_bytes_) {
    // A record without a copy first: the file may grow only once one says
    // it may, by as much as it says. No write so far reached past next's
    // read position.
    StripRecord first = next;
    first.copy_at = kCopyInRecord;
    first.copy_length = 0;
    first.inline_copy.clear();
    first.copy_hash = 0;
    first.copy_vouched = false;
    if (const int error = Save(std::move(first))) return error;
  }
  used_copy_area_ = true;
  // Both areas at once, as a hole, so that the file is never a length in
  // between.
  if (const int error = target_.Truncate(original_length_ + 2 * copy_area_bytes_)) return Fail("truncate", error);
  areas_made_ = true;
  return 0;
}

int StripJournal::Vouch(StripRecord& next) {
  if (next.holds_result) {
    next.beyond_length = next.original_length - next.write_at;
    if (const int error = HashOfRange(target_, next.write_at, next.beyond_length, next.beyond_hash))
      return Fail("read", error == kFileEndsBefore ? EIO : error);
    return 0;
  }
  if (const int error = prefix_.UpTo(target_, next.write_at, next.prefix_hash)) return Fail("read", error);
  // Where those bytes cannot be read (an unreadable spot ahead), the record
  // vouches for none past what it covers, and a damaged slot beside it
  // then leaves the file as it is.
  next.beyond_length = std::min(kBeyondBytes, next.original_length - next.CoveredEnd());
  if (HashOfRange(target_, next.CoveredEnd(), next.beyond_length, next.beyond_hash) != 0) {
    next.beyond_length = 0;
    next.beyond_hash = HashOfBytes({});
  }
  return 0;
}

// A write that stays behind the read position needs no copy, but without
// one its record holds only up to the read position: short writes that trail
// it closely (between holes, say) would need a record, and its syncs, each
// time they had used up the gap. So while the gap is narrow, the record
// covers a copy area's worth ahead where it can; where the copy fails (an
// unreadable spot, no space), it goes without, as before. Where the gap is
// wide, a record lasts long without a copy, and the copy, written out as
// the writes are, would cost more than the records it saves.
int StripJournal::CopyAhead(std::uint64_t from, std::uint64_t length, StripRecord& next) {
  if (!active_) return 0;  // the first record, saved before the file may grow, comes with its write
  if (const int error = MakeAreas(next)) return error;
  if (Copy(from, length, next) == 0) return 0;
  next.copy_at = kCopyInRecord;
  next.copy_length = 0;
  next.inline_copy.clear();
  next.copy_hash = 0;
  next.copy_vouched = false;
  failed_call_ = nullptr;
  return 0;
}

int StripJournal::Save(StripRecord next) {
  next.sequence = record_.sequence + 1;
  next.areas_made = next.areas_made || areas_made_;
  next.areas_exist = areas_made_;
  if (const int error = Vouch(next)) return error;
  image_.Put(next);
  if (const int error = target_.SaveRecord(image_.bytes())) {
    record_failed_ = true;
    return Fail("record", error);
  }
  if (durable_) {
    if (const int error = target_.SyncRecord()) {
      // The record may or may not be on the disk: the writes it would cover
      // must not go ahead, and the one before it may be gone.
      record_failed_ = true;
      return Fail("sync", error);
    }
  }
  record_ = std::move(next);
  active_ = true;
  covered_end_ = record_.read_at + record_.copy_length;
  if (record_.copy_length > 0 && record_.copy_at != kCopyInRecord) next_area_ = AreaAfter(record_.copy_at);
  return 0;
}

int StripJournal::Cover(std::uint64_t read_at, std::uint64_t write_at, std::uint64_t write_end) {
  if (active_ && record_.stage == stage_ && write_end <= covered_end_) return 0;
  return MoveUp(read_at, write_at, write_end);
}

int StripJournal::MoveUp(std::uint64_t read_at, std::uint64_t write_at, std::uint64_t write_end) {
  StripRecord next;
  next.stage = stage_;
  next.mode = mode_;
  next.original_length = original_length_;
  next.copy_area_bytes = copy_area_bytes_;
  next.read_at = read_at;
  next.write_at = write_at;
  next.table = table_;
  if (!active_) {
    next.file = target_.Identity();
    if (!next.file.ok()) return Fail("fstat", next.file.error);
  } else {
    next.file = record_.file;
  }
  if (write_end > read_at) {
    // As far as a copy area reaches beyond the write position, so that the
    // writes after this one need no new record for a while.
    const std::uint64_t wanted = std::min(original_length_, write_at + copy_area_bytes_) - read_at;
    const std::uint64_t length = std::max(wanted, write_end - read_at);
    if (const int error = Copy(read_at, length, next)) return error;
  } else if (const std::uint64_t ahead = std::min(original_length_, write_at + copy_area_bytes_);
             read_at - write_at < copy_area_bytes_ / kCopyAheadBelowGapShare && ahead > read_at &&
             ahead - read_at > kInlineCopyBytes) {
    if (const int error = CopyAhead(read_at, ahead - read_at, next)) return error;
  }
  // The writes the record before vouched for and the copy reach the disk
  // with the record, by the one sync that saves it: a record whose hashes
  // the file does not match after a power cut is taken for torn, and the
  // one before it, which that round's writes left alone, counts.
  return Save(std::move(next));
}

int StripJournal::Finish(std::uint64_t length) {
  if (!active_) return 0;
  return MoveUp(original_length_, length, length);
}

int StripJournal::HandOverAppended(std::uint64_t length) {
  StripRecord next;
  next.stage = RecordStage::kMovingRest;
  next.mode = mode_;
  next.original_length = appended_->end;
  next.copy_area_bytes = std::min(copy_area_bytes_, appended_->size());
  next.read_at = appended_->begin;
  next.write_at = length;
  next.table = table_;
  next.file = record_.file;
  // Its copy areas, if it needs any, come after the appended bytes.
  areas_made_ = false;
  return Save(std::move(next));
}

int StripJournal::HoldWholeResult(std::span<const std::uint8_t> result) {
  StripRecord whole;
  whole.stage = RecordStage::kStripping;
  whole.mode = mode_;
  whole.original_length = original_length_;
  whole.read_at = original_length_;
  whole.write_at = result.size();
  whole.table = table_;
  whole.file = target_.Identity();
  if (!whole.file.ok()) return Fail("fstat", whole.file.error);
  whole.copy_at = kCopyInRecord;
  whole.copy_length = result.size();
  whole.inline_copy.assign(result.begin(), result.end());
  whole.holds_result = true;
  return Save(std::move(whole));
}

int StripJournal::Remove() {
  if (!active_) return 0;
  if (const int error = target_.RemoveRecord()) return Fail("record", error);
  active_ = false;
  return 0;
}

}  // namespace quelbix
