// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/pass/strip_pass.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/io_buffer.h"
#include "strip/pass/pass_context.h"
#include "strip/pass/pass_writes.h"
#include "strip/pass/preflight.h"
#include "strip/pass/progress_reporter.h"
#include "strip/pass/repair.h"
#include "strip/pass/utf8_carry.h"
#include "strip/reading/block_source.h"
#include "strip/reading/moved_holes.h"
#include "strip/reading/read_ahead.h"
#include "strip/record/record_journal.h"

namespace quelbix {

namespace {

void Fail(PassReport& report, const char* call, int error) {
  report.status = PassStatus::kFailed;
  report.failed_call = call;
  report.error = error;
}

// A call that gave up because a stop signal came is a stop, not a failure.
void FailOrStop(const PassContext& pass, const char* call, int error) {
  if (error == EINTR && pass.StopRequested())
    pass.report.status = PassStatus::kStopped;
  else
    Fail(pass.report, call, error);
}

// Starts the write-back of what the pass wrote, every so many bytes.
class Writeback {
 public:
  Writeback(StripTarget& target, std::uint64_t every) : target_(target), every_(every) {}
  void WroteUpTo(std::uint64_t end) {
    if (end < from_ + every_) return;
    target_.StartWriteback(from_, end - from_);
    from_ = end;
  }

 private:
  StripTarget& target_;
  const std::uint64_t every_;
  std::uint64_t from_ = 0;
};

// A hole of the original at the read position: its zeros are dropped, or,
// where NUL is allowed, kept as a hole at the write position.
bool PassHole(const PassContext& pass, const ByteRange& hole) {
  FileLayout& at = pass.report.layout;
  const std::uint64_t length = std::min(hole.end, pass.end()) - at.next_to_read;
  // In place, the hole stays one.
  if (pass.table[0] != 0 && at.stripped_end < at.next_to_read) {
    // What the hole's zeros land on from the read position on is the hole
    // itself: zeros over its own zeros need no copy and no punch.
    const std::uint64_t zeros_end = std::min(at.stripped_end + length, at.next_to_read);
    if (const int error = pass.journal.Cover(at.next_to_read, at.stripped_end, zeros_end)) {
      Fail(pass.report, pass.journal.failed_call(), error);
      return false;
    }
    const platform::IoResult zeroed = ZeroRange(pass.target, pass.buffer, at.stripped_end, zeros_end - at.stripped_end);
    pass.report.changed = true;
    if (!zeroed.ok()) {
      // Each zero written is one kept zero of the hole.
      Fail(pass.report, "write", zeroed.error);
      at.stripped_end += zeroed.bytes;
      at.next_to_read += zeroed.bytes;
      return false;
    }
  }
  if (pass.table[0] != 0) {
    pass.journal.WroteZeros(at.stripped_end, length);
    at.stripped_end += length;
  }
  at.next_to_read += length;
  return true;
}

// Where NUL is kept, the short holes the block was read with, before its
// kept bytes are written over any of it.
MovedHoles HolesReadWith(const PassContext& pass, std::span<const std::uint8_t> block, const ByteRange& carried) {
  // In UTF-8 mode the zeros of a short hole stay written where they land.
  if (pass.table[0] == 0 || !pass.pre.holes.any() || pass.options.utf8) return {};
  const FileLayout& at = pass.report.layout;
  const auto kept = [&pass](const std::uint8_t* bytes, std::size_t n) {
    return n - pass.options.kernel.count(bytes, n, pass.table);
  };
  return FindMovedHoles(pass.target, {block, at.next_to_read, at.stripped_end}, pass.pre.hole_block, kept, carried);
}

// The kept bytes the reader made, where the pass's own would be.
std::size_t CopyKept(std::span<const std::uint8_t> made, std::span<std::uint8_t> out) {
  std::memcpy(out.data(), made.data(), made.size());
  return made.size();
}

// What a step of the pass read: its input from the read position on (in
// UTF-8 mode the carried start of a character, then the block's bytes),
// and where the block it read ends.
struct StepInput {
  std::span<const std::uint8_t> carried;
  std::span<const std::uint8_t> block;
  std::uint64_t read_end;
};

// Where a write that put down only written of a step's kept bytes leaves the
// layout: the stripped part ends after them (in UTF-8 mode, after the last
// whole character among them), and the input after the units they came from.
void AdvanceByPartOfStep(const PassContext& pass, const StepInput& input, std::size_t written) {
  FileLayout& at = pass.report.layout;
  if (!pass.options.utf8) {
    at.stripped_end += written;
    at.next_to_read += OffsetOfAllowed(input.block.data(), input.block.size(), pass.table, written);
    return;
  }
  std::vector<std::uint8_t> whole(input.carried.begin(), input.carried.end());
  whole.insert(whole.end(), input.block.begin(), input.block.end());
  const WholeUnits units = WholeUnitsWritten(whole, pass.table, written);
  at.stripped_end += units.kept;
  at.next_to_read += units.input;
}

// Writes a step's kept bytes behind the read position.
bool PutKept(const PassContext& pass, const StepInput& input, std::span<const std::uint8_t> kept) {
  FileLayout& at = pass.report.layout;
  // Another program may have cut the file since the block was read: a write
  // (or the record's copy) would then make it grow back.
  if (const platform::Position size = pass.target.Size(); size.ok() && size.value < input.read_end) {
    pass.NoteCutByAnother(size.value);
    return false;
  }
  if (const int error =
          pass.pre.reservation.Before(pass.target, at.stripped_end, at.stripped_end + kept.size(), input.read_end)) {
    Fail(pass.report, "reserve", error);
    return false;
  }
  if (const int error = pass.journal.Cover(at.next_to_read, at.stripped_end, at.stripped_end + kept.size())) {
    Fail(pass.report, pass.journal.failed_call(), error);
    return false;
  }
  const platform::IoResult put = pass.target.WriteAt(kept.data(), kept.size(), at.stripped_end);
  pass.report.changed = pass.report.changed || put.bytes > 0;
  // The file is never shorter than the original under the pass: shorter now,
  // another program cut it while the write was in flight.
  if (const platform::Position size = pass.target.Size(); put.ok() && size.ok() && size.value < pass.end()) {
    pass.NoteCutByAnother(UndoGrowthAfterCut(pass.target, at.stripped_end, at.stripped_end + kept.size()));
    return false;
  }
  if (put.ok()) return true;
  // The bytes that made it are the stripped start of this block; the block
  // is untouched from its next allowed byte on.
  FailOrStop(pass, "write", put.error);
  AdvanceByPartOfStep(pass, input, put.bytes);
  return false;
}

// What a step of the pass took in, from the read position on, and kept.
struct Step {
  std::size_t input;
  std::size_t kept;
};

// A data piece in UTF-8 mode: the carried start of a character ended with
// the piece's first bytes, then the kernel on the rest, which may hold back
// the start of a character the piece ends inside for the next step. The
// input counts the carried bytes, which lie at the read position.
Step StripUtf8Step(const PassContext& pass, const Piece& piece, Utf8Carry& carry, std::span<std::uint8_t> out) {
  const bool at_end = piece.end() == pass.end();
  const std::size_t carried = carry.size();
  Utf8Carry::Finished seam{0, 0};
  if (carried > 0) seam = carry.Finish(piece.data, out.data(), at_end);
  if (carry.size() > 0) return {0, 0};  // all of a short piece carried on
  const std::span<const std::uint8_t> rest = piece.data.subspan(seam.used);
  const Utf8Stripped stripped =
      pass.options.kernel.utf8_strip(rest.data(), rest.size(), out.data() + seam.kept, pass.table, at_end);
  carry.Hold(rest.subspan(stripped.consumed));
  return {carried + seam.used + stripped.consumed, seam.kept + stripped.kept};
}

// The blocks of the pass, front to back, from where the layout stands.
// Returns true when it read to the end of the file, false when a stop or a
// failure ended it first.
bool StripBlocks(const PassContext& pass, BlockSource& source, std::span<std::uint8_t> kept) {
  FileLayout& at = pass.report.layout;
  Writeback writeback(pass.target, pass.options.writeback_bytes);
  ProgressReporter progress(pass.options, pass.end());
  // Held signals (32 and 33) cost a call to look for: once a block's worth,
  // not at each short piece between holes.
  std::uint64_t look_for_held_at = at.next_to_read;
  // Where the zeros of a short hole at the end of the block before landed.
  ByteRange hole_reaching_end{0, 0};
  // UTF-8: the start of a character the block before ended inside, still in
  // the file from next_to_read on.
  Utf8Carry carry;
  while (at.next_to_read + carry.size() < pass.end()) {
    const bool look_for_held = at.next_to_read >= look_for_held_at;
    if (look_for_held) look_for_held_at = at.next_to_read + pass.buffer.size();
    if (look_for_held ? pass.StopRequested() : pass.StopRequestedAlready()) {
      pass.report.status = PassStatus::kStopped;
      return false;
    }
    progress.Reached(at.next_to_read);
    const Piece& piece = source.PieceAt(at.next_to_read + carry.size());
    switch (piece.kind) {
      case Piece::Kind::kHole:
        hole_reaching_end = {0, 0};
        // A hole ends the character it follows before its time.
        at.next_to_read += carry.size();
        carry.Drop();
        if (!PassHole(pass, piece.hole)) return false;
        continue;
      case Piece::Kind::kFailed: FailOrStop(pass, "read", piece.error); return false;
      case Piece::Kind::kShort: pass.NoteCutByAnother(piece.end()); return false;
      case Piece::Kind::kData: break;
    }
    // The kept bytes lie aligned as the write position is: a copy that is
    // not aligned alike runs several times slower in the kernel.
    const std::span<std::uint8_t> out = kept.subspan(platform::WriteStart(at.stripped_end), piece.data.size() + 4);
    // What the step took in from before, for a write that fails half way.
    const Utf8Carry carried = carry;
    const Step step = pass.options.utf8 ? StripUtf8Step(pass, piece, carry, out)
                                        : Step{piece.data.size(),
                                               piece.kept ? CopyKept(*piece.kept, out) : pass.Strip(piece.data, out)};
    const std::size_t count = step.kept;
    const StepInput input{carried.bytes(), piece.data.first(std::max(step.input, carried.size()) - carried.size()),
                          piece.end()};
    pass.journal.WillWrite(at.stripped_end, out.first(count));
    // Until something has been dropped, a fully kept block already stands
    // where it belongs.
    const bool in_place = at.stripped_end == at.next_to_read && count == step.input;
    const ByteRange hole_from_before = std::exchange(hole_reaching_end, ByteRange{0, 0});
    if (count > 0 && !in_place) {
      const MovedHoles moved = HolesReadWith(pass, piece.data, hole_from_before);
      if (!PutKept(pass, input, out.first(count))) return false;
      PunchMovedHoles(pass.target, moved, pass.pre.hole_block);
      hole_reaching_end = moved.reaching_end;
      writeback.WroteUpTo(at.stripped_end + count);
    }
    pass.journal.Wrote(at.stripped_end, out.first(count));
    at.next_to_read += step.input;
    at.stripped_end += count;
  }
  return true;
}

// The reader filters blocks while it would wait only with the portable
// kernel: the pass then waits for the kernel more than for its writes, and
// the reader's help took a fifth off the time (in memory, random and
// text-like bytes). With a vector kernel the pass waits for its writes, and
// the same help made it slower.
ReadAhead::Filter ReaderFilter(const PassContext& pass) {
  const StripKernel kernel = pass.options.kernel.strip;
  return {kernel == &StripBlockScalar && !pass.options.utf8 ? kernel : nullptr, &pass.table};
}

// Reads ahead on a second thread where the file has more than one block to
// read and a thread can be had; else the pass reads each block itself.
bool StripBlocksReadingAhead(const PassContext& pass, std::span<std::uint8_t> kept) {
  const ByteRange rest{pass.report.layout.next_to_read, pass.end()};
  if (pass.options.read_ahead && rest.size() > pass.buffer.size()) {
    std::optional<ReadAhead> ahead;
    try {
      ahead.emplace(pass.target, pass.pre.holes, rest, pass.buffer.size(), ReaderFilter(pass));
    } catch (const std::system_error&) {
    }
    if (ahead) return StripBlocks(pass, *ahead, kept);
  }
  DirectReads direct(pass.target, pass.pre.holes, pass.end(), pass.buffer);
  return StripBlocks(pass, direct, kept);
}

// After the last block: the cut, with the kept bytes on the disk before it
// and the new length after it, then the record's removal. Returns false when
// the file still needs the repair. A file that had nothing to drop is
// neither cut nor synced.
bool FinishPass(const PassContext& pass) {
  FileLayout& at = pass.report.layout;
  if (at.stripped_end == at.next_to_read && !pass.journal.used_copy_area()) {
    // Only a resumed strip can have a record here, and its file is whole,
    // with anything appended to it since right behind its result.
    at.length = at.stripped_end;
    if (const int error = pass.journal.Remove()) Fail(pass.report, "record", error);
    return true;
  }
  if (pass.journal.keeps_appended()) {
    if (const int error = pass.journal.HandOverAppended(at.stripped_end)) {
      Fail(pass.report, pass.journal.failed_call(), error);
      return false;
    }
    return true;
  }
  if (const int error = pass.journal.Finish(at.stripped_end)) {
    Fail(pass.report, pass.journal.failed_call(), error);
    return false;
  }
  const CutResult cut = CutDurably(pass.target, at.stripped_end, pass.end());
  if (cut.length_found < pass.end()) {
    pass.NoteCutByAnother(cut.length_found);
    return false;
  }
  if (!cut.cut) {
    Fail(pass.report, cut.failed_call, cut.error);
    return false;
  }
  pass.report.changed = true;
  at.length = at.stripped_end;
  // Cut, but its length may not be on the disk yet: said, and not a success.
  if (cut.failed_call != nullptr) Fail(pass.report, cut.failed_call, cut.error);
  if (const int error = pass.journal.Remove()) Fail(pass.report, "record", error);
  return true;
}

// The pass from where the layout stands, then the repair where it stops.
void RunPass(const PassContext& pass) {
  // The block stays as read beside its kept bytes: a write that fails half
  // way needs it to tell which of its bytes are still in place.
  // UTF-8: room for a character carried in from the block before, too.
  const platform::IoBuffer kept(pass.buffer.size() + platform::kCopyAlignment + 4);
  // The reader, if any, has stopped before the cut or the repair.
  if (!StripBlocksReadingAhead(pass, kept.span()) || !FinishPass(pass)) RepairAfterStop(pass);
  // Also a signal that came during the repair is named.
  if (pass.StopRequested()) pass.report.signal_number = pass.options.stop->signal_number;
}

// A small file gets a small buffer: fresh memory costs start-up time. No
// write may be longer than a copy area.
std::size_t BlockSize(const StripOptions& options, const Preflight& pre) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(
      {options.block_size, std::max<std::uint64_t>(pre.copy_area_bytes, 1), std::max<std::uint64_t>(pre.size, 1)}));
}

PassReport Refused(const Preflight& pre) {
  PassReport report;
  report.status = PassStatus::kFailed;
  report.refusal = pre.refusal;
  report.failed_call = pre.failed_call;
  report.error = pre.error;
  report.layout.length = pre.size;
  return report;
}

// The file as the earlier strip and its record left it.
PassReport RefusedToResume(StripTarget& target, const StripRecord& record, const Preflight& pre) {
  PassReport report = Refused(pre);
  NoteRecordKept(report, target, record);
  return report;
}

// A record that holds the whole result: written again, cut, synced.
PassReport FinishWholeResult(StripTarget& target, const StripRecord& record) {
  PassReport report;
  report.changed = true;
  report.layout = {.stripped_end = record.write_at, .next_to_read = record.read_at, .length = record.write_at};
  const platform::IoResult put = target.WriteAt(record.inline_copy.data(), record.inline_copy.size(), 0);
  if (!put.ok()) {
    Fail(report, "write", put.error);
  } else if (const int error = target.Truncate(record.write_at)) {
    Fail(report, "truncate", error);
  } else if (const int synced = target.DataSync()) {
    Fail(report, "sync", synced);
  } else if (const int removed = target.RemoveRecord()) {
    Fail(report, "record", removed);
  }
  report.record_kept = report.status != PassStatus::kDone;
  report.record_read_at = record.read_at;
  report.record_write_at = record.write_at;
  report.record_original_length = record.original_length;
  return report;
}

// A file read in one block whose result fits in the record: the record holds
// the result, so the write and the cut need one sync between them, not one
// before the cut too. Returns false when the file is not such a file.
bool StripSmallFile(const PassContext& pass) {
  // Larger files rarely keep so little, and the pass would read them again.
  constexpr std::uint64_t kSmallFileBytes = 4096;
  if (pass.pre.size > std::min<std::uint64_t>(pass.buffer.size(), kSmallFileBytes) || pass.pre.holes.any() ||
      pass.pre.size == 0)
    return false;
  const platform::IoResult got = pass.target.ReadAt(pass.buffer.data(), pass.pre.size, 0);
  if (!got.ok() || got.bytes != pass.pre.size) return false;
  std::vector<std::uint8_t> kept(got.bytes);
  const std::size_t count = pass.StripAll(pass.buffer.first(got.bytes), kept);
  if (count > kInlineCopyBytes) return false;
  FileLayout& at = pass.report.layout;
  at = {.stripped_end = count, .next_to_read = got.bytes, .length = got.bytes};
  if (count == got.bytes) return true;
  if (const int error = pass.journal.HoldWholeResult(std::span(kept).first(count))) {
    Fail(pass.report, pass.journal.failed_call(), error);
    at = {.length = got.bytes};
    return true;
  }
  pass.report.changed = true;
  const StripRecord& record = pass.journal.record();
  pass.report = FinishWholeResult(pass.target, record);
  return true;
}

}  // namespace

std::size_t OffsetOfAllowed(const std::uint8_t* block, std::size_t n, const CharTable& table, std::size_t index) {
  for (std::size_t offset = 0; offset < n; ++offset)
    if (table[block[offset]] != 0 && index-- == 0) return offset;
  return n;
}

PassReport StripPass(StripTarget& target, const CharTable& table, const StripOptions& options) {
  Preflight pre = PrepareForPass(target, table, {options.copy_area_bytes, options.durable_copy_area_bytes});
  if (!pre.ok()) return Refused(pre);
  PassReport report;
  const std::size_t size = BlockSize(options, pre);
  const platform::IoBuffer block(size);
  StripJournal journal(target, table, pre.size, pre.copy_area_bytes, pre.durable);
  if (options.utf8) journal.StripUtf8();
  const PassContext pass{target, table, options, pre, block.span(), journal, report};
  if (!StripSmallFile(pass)) RunPass(pass);
  return report;
}

PassReport ResumePass(StripTarget& target, const StripRecord& record, const StripOptions& options, PrefixHash prefix,
                      std::optional<ByteRange> appended) {
  if (record.holds_result) return FinishWholeResult(target, record);
  const CharTable& table = record.table;
  // Cut already; only the record's removal was missing.
  if (const platform::Position size = target.Size(); size.ok() && record.ReadAll() && size.value == record.write_at) {
    PassReport report;
    report.changed = true;
    report.layout = {.stripped_end = record.write_at, .next_to_read = record.read_at, .length = record.write_at};
    if (const int error = target.RemoveRecord()) Fail(report, "record", error);
    return report;
  }
  Preflight pre = PrepareToResume(target, record);
  if (!pre.ok()) return RefusedToResume(target, record, pre);
  PassReport report;
  report.changed = true;
  report.layout = {.stripped_end = record.write_at, .next_to_read = record.read_at};
  const std::size_t size = BlockSize(options, pre);
  const platform::IoBuffer block(size);
  StripJournal journal(target, table, pre.size, pre.copy_area_bytes, pre.durable);
  // The strip goes on in the mode it began in.
  StripOptions resumed = options;
  resumed.utf8 = record.mode == kUtf8Mode;
  const PassContext pass{target, table, resumed, pre, block.span(), journal, report};
  if (appended) journal.KeepAppended(appended->begin, appended->end);
  if (const int error = journal.Resume(record, std::move(prefix))) {
    Fail(report, journal.failed_call(), error);
    report.record_kept = true;
    return report;
  }
  if (record.stage == RecordStage::kStripping) {
    RunPass(pass);
    // The pass is done; the appended bytes are moved down behind its result
    // as a resume of the record it left for that would.
    if (journal.keeps_appended() && journal.active() && report.status == PassStatus::kDone &&
        journal.record().stage == RecordStage::kMovingRest)
      return ResumePass(target, journal.record(), options, journal.TakePrefix());
  } else {
    report.status = PassStatus::kDone;
    RepairAfterStop(pass);
    if (pass.StopRequested()) report.signal_number = options.stop->signal_number;
  }
  return report;
}

}  // namespace quelbix
