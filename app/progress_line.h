// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// quelbix --progress: how far a strip has come, on stderr. On a terminal one
// line, redrawn a few times a second and never wider than the terminal;
// elsewhere (a log file, a pipe) a plain line every few seconds, the first
// after a second. A rate shows once a second has passed. A finished strip
// ends with a closing line at 100%, which on a terminal takes the place of
// the redrawn one.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quelbix {

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // place: "" for the only file, else "file K of N".
  ProgressLine(std::string name, std::string place, std::FILE* out, bool terminal);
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

  // "1.5 GiB of 4.0 GiB (37%), 774.2 MiB/s, 3 s left"; the rate only once
  // rate_after seconds have passed.
  static std::string Text(std::uint64_t done, std::uint64_t total, double seconds, double rate_after);
  // "37%, 774.2 MiB/s": the same for a narrow terminal.
  static std::string ShortText(std::uint64_t done, std::uint64_t total, double seconds, double rate_after);
  // text cut to fit in columns - 1 display columns (a terminal wraps at the
  // last one); 0 columns: as it is.
  static std::string Fitted(const std::string& text, int columns);

 private:
  void Draw(std::uint64_t done, std::uint64_t total, Clock::time_point now, bool closing);

  const std::string name_;
  const std::string place_;
  std::FILE* const out_;
  int columns_ = 0;
  const bool terminal_;
  const Clock::time_point start_;
  Clock::time_point next_;
  bool drawn_ = false;
};

}  // namespace quelbix
