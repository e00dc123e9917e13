// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The figures the strip is held to, in one table: the printed tables show
// them as targets and the summary gives each a verdict. A missed limit is
// reported, not fatal; only wrong bytes fail a run.
#pragma once

#include <string>

namespace quelbix::bench {

enum class Measure {
  kStripOverDurable,    // quelbix FILE / the durable floor, per data set
  kStartupOverNothing,  // 100-byte strip / do-nothing C program
  kPeakMemoryMiB,       // a strip's maximum resident set: 256 MiB, 4 GiB, sparse files
  kCheckOverReadFloor,  // quelbix --check / the same pread loop without the count
  // quelbix FILE / its page-cached floor (reads, the kept length written, the
  // cut), per data set: with a vector kernel (the one in force, AVX2 forced),
  // and with the scalar one forced.
  kVectorStripOverFloor,
  kScalarStripOverFloor,
  kHolesOverDense,  // a sparse file's strip / its data's as a dense file
  // quelbix --check of a sparse file / of its data as a dense file
  kSparseCheckOverDense,
  // quelbix --utf8 FILE / quelbix FILE, page-cached: on UTF-8 text (10% of
  // the characters not ASCII), on random bytes and on ASCII text.
  kUtf8OverStripOnUtf8Text,
  kUtf8OverStripOnRandom,
  kUtf8OverStripOnAsciiText,
};

struct Limit {
  Measure measure;
  bool at_most;  // else at least
  double bound;

  bool Holds(double value) const { return at_most ? value <= bound : value >= bound; }
  // "<= 1.25", ">= 12".
  std::string Text() const;
};

const Limit& LimitOf(Measure measure);

// "holds" or "MISSED".
const char* Verdict(const Limit& limit, double value);

}  // namespace quelbix::bench
