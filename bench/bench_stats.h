// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Samples of one measurement and how they are printed.
#pragma once

#include <string>
#include <vector>

namespace quelbix::bench {

struct Samples {
  std::vector<double> values;
  void Add(double value) { values.push_back(value); }
  double Median() const;
  double Min() const;
  double Max() const;
};

// "0.0530 s (0.0510-0.0600)": median (min-max).
std::string Seconds(const Samples& samples);
// "  412 us (min 398)".
std::string Micros(const Samples& samples);

}  // namespace quelbix::bench
