// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/pass/repair.h"

#include <algorithm>
#include <optional>

#include "strip/pass/pass_writes.h"
#include "strip/pass/progress_reporter.h"
#include "strip/pass/utf8_carry.h"
#include "strip/reading/block_source.h"
#include "strip/reading/hole_cursor.h"
#include "strip/reading/moved_holes.h"

namespace quelbix {

namespace {

void RecordRepairFailure(PassReport& report, const char* call, int error) {
  report.repair_call = call;
  report.repair_error = error;
  if (report.status == PassStatus::kDone) report.status = PassStatus::kFailed;
}

bool Covered(const PassContext& pass, std::uint64_t read_at, std::uint64_t write_at, std::uint64_t write_end) {
  if (const int error = pass.journal.Cover(read_at, write_at, write_end)) {
    RecordRepairFailure(pass.report, pass.journal.failed_call(), error);
    return false;
  }
  return true;
}

// A hole in the rest. Punching its destination keeps the file sparse; what
// the destination has from `from` on is the hole itself, and where nothing
// can be punched, written zeros are needed only below it.
bool MoveHole(const PassContext& pass, const ByteRange& hole, std::uint64_t from, std::uint64_t to) {
  FileLayout& layout = pass.report.layout;
  const std::uint64_t length = std::min(hole.end, pass.end()) - from;
  const std::uint64_t zeros = std::min(length, from - to);
  // Zeros over the hole's own zeros need no copy.
  if (!Covered(pass, from, to, to + zeros)) return false;
  const platform::IoResult zeroed = pass.target.PunchHole(to, zeros) == 0
                                        ? platform::IoResult{static_cast<std::size_t>(zeros), 0}
                                        : WriteRepeated(pass.target, pass.buffer, 0, to, zeros);
  pass.report.changed = true;
  if (!zeroed.ok()) {
    layout.moved += zeroed.bytes;
    RecordRepairFailure(pass.report, "write", zeroed.error);
    return false;
  }
  pass.journal.WroteZeros(to, length);
  layout.moved += length;
  return true;
}

// Moves the original's bytes from next_to_read + moved on down to
// stripped_end + moved, a block at a time, skipping the holes the map
// knows; the short ones it reads with the data are punched again.
// Returns false when it stopped before the end of the file (a failure, or an
// urgent stop).
bool MoveRestDown(const PassContext& pass) {
  FileLayout& layout = pass.report.layout;
  const std::uint64_t gap = layout.next_to_read - layout.stripped_end;
  ProgressReporter progress(pass.options, pass.end());
  pass.journal.StartMovingRest();
  // Where the zeros of a short hole at the end of the block before landed.
  ByteRange hole_reaching_end{0, 0};
  while (layout.next_to_read + layout.moved < pass.end()) {
    if (pass.StopAtOnce()) return false;
    const std::uint64_t from = layout.next_to_read + layout.moved;
    const std::uint64_t to = from - gap;
    progress.Reached(from);
    const Piece piece = ReadPiece(pass.target, pass.pre.holes, from, pass.end(), pass.buffer);
    switch (piece.kind) {
      case Piece::Kind::kHole:
        hole_reaching_end = {0, 0};
        if (!MoveHole(pass, piece.hole, from, to)) return false;
        continue;
      case Piece::Kind::kFailed: RecordRepairFailure(pass.report, "read", piece.error); return false;
      case Piece::Kind::kShort: pass.NoteCutByAnother(piece.end()); return false;
      case Piece::Kind::kData: break;
    }
    // In UTF-8 mode each block moved ends between characters, so that a stop
    // after it never parts one from its end by the gap's filler.
    const std::size_t whole = pass.options.utf8 ? Utf8WholeLength(piece.data) : piece.data.size();
    const std::span<const std::uint8_t> block = piece.data.first(whole > 0 ? whole : piece.data.size());
    if (const int error = pass.pre.reservation.Before(pass.target, to, to + block.size(), from + block.size())) {
      RecordRepairFailure(pass.report, "reserve", error);
      return false;
    }
    if (!Covered(pass, from, to, to + block.size())) return false;
    // The rest moves down unchanged: every byte is kept.
    const MovedHoles moved = pass.pre.holes.any()
                                 ? FindMovedHoles(
                                       pass.target, {block, from, to}, pass.pre.hole_block,
                                       [](const std::uint8_t*, std::size_t n) { return n; }, hole_reaching_end)
                                 : MovedHoles{};
    const platform::IoResult put = WriteFreeingSpace(pass.target, block.data(), block.size(), to);
    pass.report.changed = pass.report.changed || put.bytes > 0;
    pass.journal.Wrote(to, block.first(put.bytes));
    layout.moved += put.bytes;
    if (!put.ok()) {
      RecordRepairFailure(pass.report, "write", put.error);
      return false;
    }
    PunchMovedHoles(pass.target, moved, pass.pre.hole_block);
    hole_reaching_end = moved.reaching_end;
  }
  return true;
}

// Takes the copy areas off the file's end again, where the pass made any.
bool CutCopyAreas(const PassContext& pass) {
  if (!pass.journal.used_copy_area()) return true;
  const CutResult cut = CutDurably(pass.target, pass.end(), pass.end());
  if (cut.length_found < pass.end()) {
    pass.NoteCutByAnother(cut.length_found);
    return false;
  }
  if (!cut.cut) RecordRepairFailure(pass.report, cut.failed_call, cut.error);
  return cut.cut;
}

// Turns the gap into bytes the table drops: a punched hole where NUL is
// dropped, else the lowest dropped value written over it. Returns true when
// the file no longer needs its record.
bool FillGap(const PassContext& pass) {
  FileLayout& layout = pass.report.layout;
  layout.gap = GapState::kFilled;
  const std::uint64_t begin = layout.GapBegin();
  const std::uint64_t end = layout.GapEnd();
  if (begin == end) return CutCopyAreas(pass);
  pass.report.changed = true;
  const auto dropped = std::find(pass.table.begin(), pass.table.end(), 0);
  // Nothing is ever dropped with such a table, so no gap can arise; in
  // UTF-8 mode 0xFF, which never starts, ends or completes a character, is.
  if (dropped == pass.table.end() && !pass.options.utf8) return true;
  // The gap holds nothing the record needs once the record stands at its end.
  if (!Covered(pass, end, begin, end)) {
    layout.gap = GapState::kStale;
    return false;
  }
  const auto filler = pass.options.utf8 && pass.table[0] != 0 ? std::uint8_t{0xFF}
                                                              : static_cast<std::uint8_t>(dropped - pass.table.begin());
  const platform::IoResult put = filler == 0 ? ZeroRange(pass.target, pass.buffer, begin, end - begin)
                                             : WriteRepeated(pass.target, pass.buffer, filler, begin, end - begin);
  if (!put.ok()) {
    layout.gap = GapState::kStale;
    layout.filled = put.bytes;
    RecordRepairFailure(pass.report, "write", put.error);
    return false;
  }
  return CutCopyAreas(pass);
}

// Moves the rest down and cuts the file. Returns true when the gap is closed.
bool CloseGap(const PassContext& pass) {
  FileLayout& layout = pass.report.layout;
  if (pass.options.on_long_repair) {
    const std::uint64_t to_move = DataBytesIn(pass.target, layout.next_to_read, pass.end());
    if (to_move > pass.options.long_repair_bytes) pass.options.on_long_repair(to_move);
  }
  if (!MoveRestDown(pass)) return false;
  const std::uint64_t length = layout.stripped_end + layout.moved;
  if (const int error = pass.journal.Finish(length)) {
    RecordRepairFailure(pass.report, pass.journal.failed_call(), error);
    return false;
  }
  const CutResult cut = CutDurably(pass.target, length, pass.end());
  if (cut.length_found < pass.end()) {
    pass.NoteCutByAnother(cut.length_found);
    return false;
  }
  if (!cut.cut) {
    RecordRepairFailure(pass.report, cut.failed_call, cut.error);
    return false;
  }
  if (cut.failed_call != nullptr) RecordRepairFailure(pass.report, cut.failed_call, cut.error);
  pass.report.changed = true;
  layout.gap = GapState::kClosed;
  layout.length = length;
  return true;
}

void NoteKeptRecord(const PassContext& pass) {
  NoteRecordKept(pass.report, pass.target, pass.journal.record());
  pass.report.record_kept = pass.journal.active();
  pass.report.record_original_length = pass.end();
}

// The record could not follow the pass, or another program cut the file: the
// file is left as it is, and so is the record, which still holds for it,
// unless the file no longer fits it.
// A file another program cut no longer fits its record, which goes.
void LeaveCutFile(const PassContext& pass) {
  pass.journal.Remove();
  pass.report.layout.length = pass.report.length_found;
}

bool LeaveAsItIs(const PassContext& pass) {
  PassReport& report = pass.report;
  if (report.cut_by_another) {
    LeaveCutFile(pass);
    return true;
  }
  if (!pass.journal.record_failed()) return false;
  report.layout.length = pass.end();
  // Nothing was written that a record must cover: the copy areas made for
  // it come off again first, then the record, which fits the file either way.
  if ((!pass.journal.active() || !report.changed) && CutCopyAreas(pass) && pass.journal.active())
    if (const int error = pass.journal.Remove()) RecordRepairFailure(report, "record", error);
  NoteKeptRecord(pass);
  return true;
}

}  // namespace

void RepairAfterStop(const PassContext& pass) {
  if (LeaveAsItIs(pass)) return;
  FileLayout& layout = pass.report.layout;
  layout.length = pass.end();
  layout.gap = GapState::kClosed;
  bool whole = true;
  if (layout.stripped_end == layout.next_to_read) {
    whole = CutCopyAreas(pass);
  } else {
    whole = !pass.StopAtOnce() && CloseGap(pass);
    if (!whole && !pass.report.cut_by_another) whole = FillGap(pass);
  }
  if (pass.report.cut_by_another) {
    LeaveCutFile(pass);
    return;
  }
  if (whole) {
    if (const int error = pass.journal.Remove()) RecordRepairFailure(pass.report, "record", error);
  }
  NoteKeptRecord(pass);
}

void NoteRecordKept(PassReport& report, StripTarget& target, const StripRecord& record) {
  report.record_kept = true;
  report.record_read_at = record.read_at;
  report.record_write_at = record.write_at;
  report.record_original_length = record.original_length;
  report.record_copy_at = record.copy_at;
  report.record_copy_length = record.copy_length;
  report.copy_in_record = record.copy_at == kCopyInRecord;
  const platform::Position size = target.Size();
  report.length_left = size.ok() ? size.value : record.original_length;
}

}  // namespace quelbix
