// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/bench_limits.h"

#include <cstdio>

#include "bench/bench_error.h"

namespace quelbix::bench {

namespace {

// Keeps the bound of each measure in one constant table and turns it into a text and a verdict.
// LimitOf scans the table and hands out a reference into it, which stays valid for the whole run.
constexpr Limit kLimits[] = {
    {Measure::kStripOverDurable, true, 1.10},
    {Measure::kStartupOverNothing, true, 1.5},
    {Measure::kPeakMemoryMiB, true, 8},
    {Measure::kCheckOverReadFloor, true, 1.2},
    {Measure::kVectorStripOverFloor, true, 1.00},
    {Measure::kScalarStripOverFloor, true, 1.5},
    {Measure::kHolesOverDense, true, 2},
    {Measure::kSparseCheckOverDense, true, 2},
    {Measure::kUtf8OverStripOnUtf8Text, true, 1.15},
    {Measure::kUtf8OverStripOnRandom, true, 1.5},
    {Measure::kUtf8OverStripOnAsciiText, true, 1.10},
};

}  // namespace

std::string Limit::Text() const {
  char text[32];
  // %g drops trailing zeros, so a bound of 1.10 prints as "<= 1.1" and 1.00 as "<= 1".
  std::snprintf(text, sizeof text, "%s %g", at_most ? "<=" : ">=", bound);
  return text;
}

const Limit& LimitOf(Measure measure) {
  for (const Limit& limit : kLimits)
    if (limit.measure == measure) return limit;
  // Reached when a Measure was added without its row in kLimits.
  Fail("no limit for measure " + std::to_string(static_cast<int>(measure)));
}

const char* Verdict(const Limit& limit, double value) { return limit.Holds(value) ? "holds" : "MISSED"; }

}  // namespace quelbix::bench
