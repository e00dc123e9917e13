// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "filter/strip_report.h"

#include <csignal>
#include <cstring>

#include "platform/error_text.h"

namespace quelbix {

namespace {

// Turns the report of a stopped pass into one message for the user: first the cause, then what the
// file now holds. The cause joins signal, failed call and failed repair in one sentence; the
// contents follow the layout front to back, so each part begins at the offset where the one before
// it ended.
std::string Number(std::uint64_t value) { return std::to_string(value); }

// Half-open: end is the first offset past the part, so 0-100 means 100 bytes.
std::string Span(std::uint64_t begin, std::uint64_t end) {
  return Number(begin) + "-" + Number(end);
}

std::string Cause(const PassReport& report) {
  // A refusal comes before the pass starts, so it is the whole cause.
  if (!report.refusal.empty()) return report.refusal;
  std::string cause;
  if (report.signal_number != 0)
    cause = "interrupted by signal " + Number(static_cast<std::uint64_t>(report.signal_number)) +
            " (" + ::strsignal(report.signal_number) + ")";
  if (report.failed_call != nullptr) {
    if (!cause.empty()) cause += ", then ";
    cause += std::string(report.failed_call) + " failed: " + platform::ErrorText(report.error);
  }
  if (report.repair_call != nullptr)
    cause += "; putting the file back together stopped when " + std::string(report.repair_call) +
             " failed: " + platform::ErrorText(report.repair_error);
  return cause;
}

std::string Contents(const FileLayout& layout) {
  const std::uint64_t rest_begin = layout.GapEnd();
  std::string text = "the file holds its first " + Number(layout.next_to_read) +
                     " bytes stripped (offsets " + Span(0, layout.stripped_end) + ")";
  // Moved bytes need no part of their own here: with no gap they and the rest form one unchanged
  // run from stripped_end on.
  if (layout.gap == GapState::kClosed)
    return text + ", followed by the rest unchanged (offsets " +
           Span(layout.stripped_end, layout.length) + "); run again to finish";
  if (layout.moved > 0)
    text += ", the next " + Number(layout.moved) + " bytes of the original unchanged (offsets " +
            Span(layout.stripped_end, layout.GapBegin()) + ")";
  if (layout.gap == GapState::kFilled)
    text += ", then bytes that are not allowed (offsets " + Span(layout.GapBegin(), rest_begin) +
            "), then the rest unchanged (offsets " + Span(rest_begin, layout.length) +
            "); run again to remove them and finish";
  else {
    // The filler went in from the front of the gap, so only its tail is stale: a gap at 130-180
    // with 20 bytes filled is damaged at 150-180.
    const std::uint64_t damaged = layout.GapBegin() + layout.filled;
    if (layout.filled > 0)
      text += ", then bytes that are not allowed (offsets " + Span(layout.GapBegin(), damaged) + ")";
    text += ", then bytes that may repeat allowed ones: the file is damaged at offsets " +
            Span(damaged, rest_begin) + "; the rest is unchanged (offsets " +
            Span(rest_begin, layout.length) + ")";
  }
  return text;
}

}  // namespace

std::string DescribeStoppedPass(const PassReport& report) {
  const std::string cause = Cause(report);
  if (!report.changed) return cause + "; the file was not changed";
  // Happens when the cut succeeded but a sync after it failed.
  if (report.layout.Complete()) return cause + "; the file was stripped completely all the same";
  return cause + "; " + Contents(report.layout);
}

}  // namespace quelbix
