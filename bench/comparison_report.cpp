// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/comparison_report.h"

#include <cstdio>
#include <optional>

namespace quelbix::bench {

namespace {

// Turns the rounds of a timed comparison into a table, with a row per command and per ratio, and
// into summary lines with verdicts. Both take their ratios from RatioOverRounds, so they show the
// same medians. m.rounds runs parallel to m.sets: one index means the same data set in both. A
// skipped comparison shows its reason instead of figures. The two formats here fix the column
// widths for the heading and all rows, which keeps them aligned.
constexpr const char* kRow = "%-48s";
constexpr const char* kCell = " %-28s";

std::string RatioText(const Samples& ratios) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", ratios.Median(), ratios.Min(), ratios.Max());
  return text;
}

std::string Throughput(const DataSet& set, const Samples& times) {
  char text[64];
  // Bytes per median second, in units of 1e9 bytes: 1,000,000,000 bytes in 0.5 s give 2.00 GB/s.
  std::snprintf(text, sizeof text, "%.2f GB/s", static_cast<double>(set.size) / times.Median() / 1e9);
  return text;
}

void PrintHeading(const BenchSetup& setup, const Measured& m) {
  const BenchOptions& o = setup.options();
  const int runs = TakesMilliseconds(m.comparison->data) ? o.startup_runs : o.runs;
  std::printf("== %s\n", m.comparison->title.c_str());
  if (!m.skipped.empty()) return;
  std::printf("   wall time, median (min-max) of %d rounds x %d runs; ratio, median (min-max) of the rounds\n",
              o.rounds, runs);
  std::printf(kRow, "");
  for (const DataSet* set : m.sets) std::printf(kCell, set->name.c_str());
  std::printf("\n");
}

void PrintTimes(const Measured& m) {
  for (std::size_t c = 0; c < m.comparison->commands.size(); ++c) {
    std::printf(kRow, m.comparison->commands[c].label.c_str());
    for (const std::vector<Round>& rounds : m.rounds) {
      // c is the command's position in the comparison, and picks the same command out of every
      // round.
      const Samples times = PooledTimes(rounds, static_cast<int>(c));
      std::printf(kCell, (TakesMilliseconds(m.comparison->data) ? Micros(times) : Seconds(times)).c_str());
    }
    std::printf("\n");
  }
}

// "target <= 1.25", or with a limit per data set "targets <= 1.15, <= 1.5".
std::string TargetNote(const Ratio& ratio) {
  // The note is shown only for a ratio without any limit; a limit of either kind takes its place.
  if (ratio.set_limits.empty()) return ratio.limit ? "target " + LimitOf(*ratio.limit).Text() : ratio.note;
  std::string note = "targets";
  const char* separator = " ";
  for (const Measure limit : ratio.set_limits) {
    note.append(separator).append(LimitOf(limit).Text());
    separator = ", ";
  }
  return note;
}

bool Judged(const Ratio& ratio) { return ratio.limit || !ratio.set_limits.empty(); }

void PrintRatios(const Measured& m) {
  for (const Ratio& ratio : m.comparison->ratios) {
    std::printf(kRow, ratio.label.c_str());
    for (const std::vector<Round>& rounds : m.rounds)
      std::printf(kCell, RatioText(RatioOverRounds(rounds, ratio)).c_str());
    std::printf(" %s\n", TargetNote(ratio).c_str());
  }
}

}  // namespace

void PrintTable(const BenchSetup& setup, const Measured& m) {
  PrintHeading(setup, m);
  if (!m.skipped.empty()) {
    std::printf("   %s\n\n", m.skipped.c_str());
    std::fflush(stdout);
    return;
  }
  PrintTimes(m);
  PrintRatios(m);
  // Command 0 is the only one with a throughput row, so the command whose speed matters has to
  // come first in its comparison.
  if (!TakesMilliseconds(m.comparison->data)) {
    std::printf(kRow, ("throughput: " + m.comparison->commands[0].label).c_str());
    for (std::size_t s = 0; s < m.sets.size(); ++s)
      std::printf(kCell, Throughput(*m.sets[s], PooledTimes(m.rounds[s], 0)).c_str());
    std::printf("\n");
  }
  std::printf("\n");
  std::fflush(stdout);
}

void PrintSummaryLines(const Measured& m) {
  for (const Ratio& ratio : m.comparison->ratios) {
    // Ratios that are neither judged nor marked in_summary appear in the table alone.
    if (!Judged(ratio) && !ratio.in_summary) continue;
    if (!m.skipped.empty()) {
      std::printf("  %-44s %s\n", ratio.label.c_str(), m.skipped.c_str());
      continue;
    }
    for (std::size_t s = 0; s < m.sets.size(); ++s) {
      // The set's name is added only where several sets would otherwise print the same label.
      const std::string name = m.sets.size() > 1 ? ratio.label + ", " + m.sets[s]->name : ratio.label;
      const double value = RatioOverRounds(m.rounds[s], ratio).Median();
      std::printf("  %-44s = %5.2f", name.c_str(), value);
      // The set's index goes along because set_limits holds one limit per set. A ratio without a
      // limit prints its value and no verdict.
      if (const std::optional<Measure> measure = LimitOn(ratio, s)) {
        const Limit& limit = LimitOf(*measure);
        std::printf("  %-7s  %s", limit.Text().c_str(), Verdict(limit, value));
      }
      std::printf("\n");
    }
  }
}

}  // namespace quelbix::bench
