// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/progress_line.h"

#include <cinttypes>
#include <string_view>
#include <vector>

#include "platform/terminal_size.h"

namespace quelbix {

namespace {

// The least time between two draws, not a timer: nothing is drawn unless Update is called.
constexpr auto kTerminalEvery = std::chrono::milliseconds(250);
constexpr auto kLogEvery = std::chrono::seconds(5);
// A rate over less than this says nothing yet; the closing line's mean rate
// needs only a measurable time.
constexpr double kRateAfterSeconds = 1.0;
constexpr double kClosingRateAfterSeconds = 0.01;
// Back to the first column, then erase to the end of the line, so a shorter text leaves nothing of
// a longer one behind.
constexpr const char* kClearLine = "\r\033[K";

std::string Size(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  // The second test stops at the last unit: 1536 becomes "1.5 KiB", while 2048 TiB stays "2048.0
  // TiB".
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  if (unit == 0)
    std::snprintf(text, sizeof text, "%" PRIu64 " bytes", bytes);
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
  // letter is one column.
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

// "quelbix: NAME: TAIL" in columns - 1 display columns, with the first tail
// that leaves the name a few columns: a long name gives up its end first
// (marked with an ellipsis), then the tail its detail.
std::string FittedLine(const std::string& name, const std::vector<std::string>& tails, int columns) {
  constexpr std::string_view kPrefix = "quelbix: ";
  constexpr std::int64_t kFewestNameColumns = 6;
  const std::string full = std::string(kPrefix) + name + ": " + tails.front();
  if (columns <= 1 || Columns(full) + 1 <= static_cast<std::size_t>(columns)) return full;
  for (const std::string& tail : tails) {
    // Signed, because a long tail can push it below zero. With 40 columns and the tail "37%, 774.2
    // MiB/s" it is 39 - 11 - 16 = 12, where 11 is the prefix and the ": " after the name.
    const auto room = static_cast<std::int64_t>(columns - 1) - static_cast<std::int64_t>(kPrefix.size() + 2) -
                      static_cast<std::int64_t>(Columns(tail));
    if (room >= static_cast<std::int64_t>(Columns(name))) return std::string(kPrefix) + name + ": " + tail;
    // Fitted leaves one of the room's columns free, and the ellipsis fills it: a room of 12 shows
    // 11 characters of the name.
    if (room >= kFewestNameColumns)
      return std::string(kPrefix) + ProgressLine::Fitted(name, static_cast<int>(room)) + "\u2026: " + tail;
  }
  // Even the shortest tail left the name too little room, so the whole line is cut at its end,
  // percentage included if need be.
  return ProgressLine::Fitted(std::string(kPrefix) + name + ": " + tails.back(), columns);
}

}  // namespace

// On a terminal next_ equals start_, so the first update with bytes done draws at once; elsewhere
// it waits a second. next_ is computed from start_, which therefore has to stay declared before
// it.
ProgressLine::ProgressLine(std::string name, std::string place, std::FILE* out, bool terminal)
    : name_(std::move(name)),
      place_(std::move(place)),
      out_(out),
      terminal_(terminal),
      start_(Clock::now()),
      next_(terminal ? start_ : start_ + std::chrono::seconds(1)) {
  if (!terminal_) return;
  platform::WatchWindowSize();
  columns_ = platform::TerminalColumns(::fileno(out_));
}

ProgressLine::~ProgressLine() { Clear(); }

// next_ is left alone, so a cleared line comes back only when its interval has run out.
void ProgressLine::Clear() {
  if (terminal_ && drawn_) std::fputs(kClearLine, out_);
  drawn_ = false;
}

std::string ProgressLine::Text(std::uint64_t done, std::uint64_t total, double seconds, double rate_after) {
  std::string text = Size(done) + " of " + Size(total);
  char part[64];
  // An empty total would divide by zero, so it gets no percentage. The cast cuts rather than
  // rounds: 37.5 shows as 37%.
  if (total > 0) {
    std::snprintf(part, sizeof part, " (%d%%)",
                  static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)));
    text += part;
  }
  // Leaving at done == 0 also keeps the rate above zero for the division that gives the time left.
  if (seconds < rate_after || done == 0) return text;
  const double rate = static_cast<double>(done) / seconds;
  text += ", " + Size(static_cast<std::uint64_t>(rate)) + "/s";
  if (done < total) {
    // 2560 MiB left at 774.2 MiB/s is 3.3, shown as "3 s left".
    std::snprintf(part, sizeof part, ", %.0f s left", static_cast<double>(total - done) / rate);
    text += part;
  }
  return text;
}

std::string ProgressLine::ShortText(std::uint64_t done, std::uint64_t total, double seconds, double rate_after) {
  // An empty total counts as finished, hence 100.
  const int percent =
      total > 0 ? static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)) : 100;
  std::string text = std::to_string(percent) + "%";
  if (seconds < rate_after || done == 0) return text;
  return text + ", " + Size(static_cast<std::uint64_t>(static_cast<double>(done) / seconds)) + "/s";
}

std::string ProgressLine::Fitted(const std::string& text, int columns) {
  if (columns <= 1) return text;
  const auto room = static_cast<std::size_t>(columns - 1);
  std::size_t shown = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A UTF-8 character takes one column, counted at its first byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // i is the first byte of the character that no longer fits, so the cut never splits one: 5
    // columns turn "abcdef" into "abcd".
    if (shown == room) return text.substr(0, i);
    ++shown;
  }
  return text;
}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total, Clock::time_point now) {
  if (done == 0 || now < next_) return;
  // Counted from now, not from the old next_, so a late update is not followed by a burst to catch
  // up.
  next_ = now + (terminal_ ? kTerminalEvery : kLogEvery);
  Draw(done, total, now, false);
  drawn_ = true;
}

// Draws whatever next_ says. Resetting drawn_ keeps the destructor from wiping the closing line.
void ProgressLine::Finish(std::uint64_t total, Clock::time_point now) {
  Draw(total, total, now, true);
  drawn_ = false;
}

void ProgressLine::Draw(std::uint64_t done, std::uint64_t total, Clock::time_point now, bool closing) {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // Asked only on a terminal, as the constructor starts the watch only there.
  if (terminal_ && platform::WindowResized()) columns_ = platform::TerminalColumns(::fileno(out_));
  const double rate_after = closing ? kClosingRateAfterSeconds : kRateAfterSeconds;
  const std::string place = place_.empty() ? "" : place_ + ", ";
  // FittedLine tries three tails, from full to bare. The last passes 0 seconds, which is below
  // either rate_after, so ShortText stops at the percentage.
  const std::string tail = place + Text(done, total, seconds, rate_after);
  // A line that wraps could not be taken back by the next redraw: on a
  // narrow terminal the tail keeps its place and percentage.
  const std::string text = terminal_ ? FittedLine(name_,
                                                  {tail, place + ShortText(done, total, seconds, rate_after),
                                                   place + ShortText(done, total, 0, rate_after)},
                                                  columns_)
                                     : "quelbix: " + name_ + ": " + tail;
  // A redrawn line gets no newline, as the next kClearLine can only take back the line the cursor
  // is on.
  const char* end = closing || !terminal_ ? "\n" : "";
  std::fprintf(out_, "%s%s%s", terminal_ ? kClearLine : "", text.c_str(), end);
  // Without a newline a buffered stream could hold the text back.
  std::fflush(out_);
}

}  // namespace quelbix
