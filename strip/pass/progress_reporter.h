// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Tells StripOptions::on_progress how far a pass or its repair has come,
// every options.progress_bytes.
#pragma once

#include <cstdint>

#include "strip/common/strip_options.h"

namespace quelbix {

class ProgressReporter {
 public:
  ProgressReporter(const StripOptions& options, std::uint64_t total) : options_(options), total_(total) {}
  void Reached(std::uint64_t done) {
    if (!options_.on_progress || done < next_) return;
    options_.on_progress(done, total_);
    next_ = done + options_.progress_bytes;
  }

 private:
  const StripOptions& options_;
  const std::uint64_t total_;
  std::uint64_t next_ = 0;
};

}  // namespace quelbix
