// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/pass/stopped_pass_message.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "platform/error_text.h"

namespace quelbix {

namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

// The end is exclusive, as in the layout's ranges: Span(0, 60) prints "0-60" for the sixty bytes
// at offsets 0 to 59.
std::string Span(std::uint64_t begin, std::uint64_t end) { return Number(begin) + "-" + Number(end); }

// The steps of the strip's own making, in terms of the file; null for a
// plain read, write, cut or sync, which are named as they are.
const char* OwnStep(std::string_view call) {
  // These strings must match what the pass and the repair report as the failed call. One that
  // isn't listed gives null, and Failed then prints the name itself.
  if (call == "copy") return "could not copy the bytes about to be overwritten to the file's end";
  if (call == "record") return "could not save the progress record on the file";
  if (call == "reserve") return "could not reserve the space the kept bytes take where they fill holes";
  return nullptr;
}

// The call must not be null, as it is made into a string_view at once; Cause tests both of its
// calls before coming here.
std::string Failed(const char* call, int error) {
  // Tested ahead of OwnStep, which knows "record" too and would give only its general wording for
  // a full disk or quota.
  if (std::string_view(call) == "record" && (error == ENOSPC || error == EDQUOT))
    return "the disk has no room for the progress record (" + platform::ErrorText(error) + ")";
  const char* own = OwnStep(call);
  return (own != nullptr ? std::string(own) : std::string(call) + " failed") + ": " + platform::ErrorText(error);
}

// Joins the reasons in the order they arose: signal, failed call, then failed repair. A refusal
// stands alone, since the pass never started. The result may be empty, which DescribeStoppedPass
// allows for when another program cut the file.
std::string Cause(const PassReport& report) {
  if (!report.refusal.empty()) return report.refusal;
  std::string cause;
  if (report.signal_number != 0)
    cause = "interrupted by signal " + Number(static_cast<std::uint64_t>(report.signal_number)) + " (" +
            ::strsignal(report.signal_number) + ")";
  if (report.failed_call != nullptr) {
    if (!cause.empty()) cause += ", then ";
    cause += Failed(report.failed_call, report.error);
    if (!report.record_place_problem.empty() && std::string_view(report.failed_call) == "record")
      cause += " (" + report.record_place_problem + ")";
  }
  // An own step is a clause and follows a colon; a plain call follows "when", as in "stopped when
  // write failed: ...".
  if (report.repair_call != nullptr)
    cause += std::string("; putting the file back together stopped") + (OwnStep(report.repair_call) ? ": " : " when ") +
             Failed(report.repair_call, report.repair_error);
  return cause;
}

// Describes the file by its layout, for when no record is kept. With stripped_end 60, next_to_read
// 100 and 30 bytes moved, the original's next 30 bytes stand at 60-90, the gap at 90-130 and the
// untouched rest from 130 on.
std::string Contents(const FileLayout& layout) {
  const std::uint64_t rest_begin = layout.GapEnd();
  std::string text = "the file holds its first " + Number(layout.next_to_read) + " bytes stripped (offsets " +
                     Span(0, layout.stripped_end) + ")";
  if (layout.gap == GapState::kClosed)
    return text + ", followed by the rest unchanged (offsets " + Span(layout.stripped_end, layout.length) +
           "); run again to finish";
  if (layout.moved > 0)
    text += ", the next " + Number(layout.moved) + " bytes of the original unchanged (offsets " +
            Span(layout.stripped_end, layout.GapBegin()) + ")";
  if (layout.gap == GapState::kFilled)
    text += ", then bytes that are not allowed (offsets " + Span(layout.GapBegin(), rest_begin) +
            "), then the rest unchanged (offsets " + Span(rest_begin, layout.length) +
            "); run again to remove them and finish";
  else {
    // A filler write that failed part way leaves its count in filled: with a gap of 90-130 and 16
    // bytes filled, 90-106 is filler and 106-130 is stale. No new run is advised here, because it
    // could not tell stale allowed bytes from kept ones.
    const std::uint64_t damaged = layout.GapBegin() + layout.filled;
    if (layout.filled > 0)
      text += ", then bytes that are not allowed (offsets " + Span(layout.GapBegin(), damaged) + ")";
    text += ", then bytes that may repeat allowed ones: the file is damaged at offsets " + Span(damaged, rest_begin) +
            "; the rest is unchanged (offsets " + Span(rest_begin, layout.length) + ")";
  }
  return text;
}

}  // namespace

namespace {

std::string CutByAnother(const PassReport& report) {
  const FileLayout& layout = report.layout;
  return "another program cut the file to " + Number(report.length_found) +
         " bytes during the strip, so nothing more was written or cut: offsets " +
         Span(0, std::min(layout.stripped_end, report.length_found)) + " hold the first " +
         Number(layout.next_to_read) +
         " bytes of the original stripped, and what lies after them is what the other program left";
}

// The copy areas past the original's end, if the file still has them.
std::string CopyAreasLeft(const PassReport& report) {
  // NoteRecordKept puts the original length in length_left when the size cannot be read, so the
  // areas then go unmentioned.
  if (report.length_left <= report.record_original_length) return {};
  return ", then the copy areas (offsets " + Span(report.record_original_length, report.length_left) + ")";
}

// The file by its progress record, which the next run goes by; empty
// ranges are left out.
std::string RecordedContents(const PassReport& report, bool run_again = true) {
  // With read_at 100, write_at 60 and an original of 1000 bytes, this names 0-60 as stripped,
  // 60-100 as skipped and 100-1000 as the rest.
  std::string text = "the file holds";
  if (report.record_read_at > 0)
    text += " its first " + Number(report.record_read_at) + " bytes stripped (offsets " +
            Span(0, report.record_write_at) + ")";
  if (report.record_write_at < report.record_read_at)
    text += ", then bytes the next run skips (offsets " + Span(report.record_write_at, report.record_read_at) + ")";
  if (report.record_read_at < report.record_original_length)
    text += std::string(report.record_read_at > 0 ? ", then" : "") + " the rest of the original (offsets " +
            Span(report.record_read_at, report.record_original_length) + ")";
  text += CopyAreasLeft(report);
  if (report.record_copy_length > 0) {
    const std::string copied = "; its bytes at offsets " +
                               Span(report.record_read_at, report.record_read_at + report.record_copy_length) +
                               ", which the strip may have overwritten since, are kept ";
    // For a copy inside the record, record_copy_at is the marker kCopyInRecord and not an offset,
    // so it must not be printed as a range.
    text += report.copy_in_record ? copied + "in the progress record"
                                  : copied + "at offsets " +
                                        Span(report.record_copy_at, report.record_copy_at + report.record_copy_length);
  }
  text += ", and a progress record lets the next run finish exactly";
  return run_again ? text + "; run again to finish" : text;
}

// Not a byte of the original changed: said only when the file has neither
// grown nor kept a record either.
std::string Unchanged(const PassReport& report) {
  if (!report.record_kept) return "the file was not changed";
  std::string text = "no byte of the original was changed, but the file keeps a progress record";
  // The file can have grown with its original bytes intact, because Cover runs before the write it
  // protects.
  if (report.length_left > report.record_original_length)
    text += " and has grown by its copy areas to " + Number(report.length_left) + " bytes (offsets " +
            Span(report.record_original_length, report.length_left) + ")";
  return text + ", which the next run takes off before it strips the file; run again to finish";
}

}  // namespace

// The order of the tests matters. A cut by another program comes first, as the recorded offsets no
// longer fit the file. A refused resume comes before the test of changed, which is false there
// although the earlier strip may have changed the file.
std::string DescribeStoppedPass(const PassReport& report) {
  if (report.cut_by_another) {
    const std::string cause = Cause(report);
    return cause.empty() ? CutByAnother(report) : cause + "; " + CutByAnother(report);
  }
  const std::string cause = Cause(report);
  // An interrupted strip this run could not go on with.
  if (!report.refusal.empty() && report.record_kept)
    return cause + "; nothing was written, and " + RecordedContents(report, false);
  if (!report.changed) return cause + "; " + Unchanged(report);
  // Reached when the cut was made but a later step, such as syncing the new length, failed.
  if (report.layout.Complete())
    return cause + "; the file holds the stripped original, but it may not be on the disk yet";
  // The record outranks the layout, since the next run starts from the record's positions.
  if (report.record_kept) return cause + "; " + RecordedContents(report);
  return cause + "; " + Contents(report.layout);
}

}  // namespace quelbix
