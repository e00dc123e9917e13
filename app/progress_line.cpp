// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/progress_line.h"

#include <cinttypes>

namespace quelbix {

namespace {

constexpr auto kTerminalEvery = std::chrono::milliseconds(250);
constexpr auto kLogEvery = std::chrono::seconds(5);
constexpr const char* kClearLine = "\r\033[K";
constexpr double kMiB = 1024.0 * 1024.0;

std::string Size(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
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

}  // namespace

ProgressLine::ProgressLine(std::string name, std::FILE* out, bool terminal)
    : name_(std::move(name)), out_(out), terminal_(terminal), start_(Clock::now()), next_(start_) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Clear() {
  if (terminal_ && drawn_) std::fputs(kClearLine, out_);
  drawn_ = false;
}

std::string ProgressLine::Text(std::uint64_t done, std::uint64_t total, double seconds) {
  std::string text = Size(done) + " of " + Size(total);
  char part[64];
  if (total > 0) {
    std::snprintf(part, sizeof part, " (%d%%)",
                  static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total)));
    text += part;
  }
  if (seconds <= 0 || done == 0) return text;
  const double rate = static_cast<double>(done) / seconds;
  std::snprintf(part, sizeof part, ", %.0f MiB/s", rate / kMiB);
  text += part;
  if (done < total) {
    std::snprintf(part, sizeof part, ", %.0f s left", static_cast<double>(total - done) / rate);
    text += part;
  }
  return text;
}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total, Clock::time_point now) {
  if (done == 0 || now < next_) return;
  next_ = now + (terminal_ ? kTerminalEvery : kLogEvery);
  Draw(done, total, now, terminal_ ? "" : "\n");
  drawn_ = true;
}

void ProgressLine::Finish(std::uint64_t total, Clock::time_point now) {
  Draw(total, total, now, "\n");
  drawn_ = false;
}

void ProgressLine::Draw(std::uint64_t done, std::uint64_t total, Clock::time_point now, const char* end) {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string text = "quelbix: " + name_ + ": " + Text(done, total, seconds);
  std::fprintf(out_, "%s%s%s", terminal_ ? kClearLine : "", text.c_str(), end);
  std::fflush(out_);
}

}  // namespace quelbix
