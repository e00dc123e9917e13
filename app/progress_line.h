// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// quelbix --progress: how far a strip has come, on stderr. On a terminal one
// line, redrawn a few times a second; elsewhere (a log file, a pipe) a plain
// line every few seconds. A finished strip ends with a closing line at 100%,
// which on a terminal takes the place of the redrawn one.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quelbix {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressLine(std::string name, std::FILE* out, bool terminal);
  ~ProgressLine();  // clears a line still drawn on a terminal
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Takes the line off a terminal, so that another message can be printed;
  // the next update draws it again.
  void Clear();
  // Bytes done of total, at the time now.
  void Update(std::uint64_t done, std::uint64_t total, Clock::time_point now = Clock::now());
  // The closing line: all of total done, and the mean rate.
  void Finish(std::uint64_t total, Clock::time_point now = Clock::now());

  // "1.5 GiB of 4.0 GiB (37%), 774 MiB/s, 3 s left".
  static std::string Text(std::uint64_t done, std::uint64_t total, double seconds);

 private:
  void Draw(std::uint64_t done, std::uint64_t total, Clock::time_point now, const char* end);

  const std::string name_;
  std::FILE* const out_;
  const bool terminal_;
  const Clock::time_point start_;
  Clock::time_point next_;
  bool drawn_ = false;
};

}  // namespace quelbix
