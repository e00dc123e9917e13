// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The benchmark's reading of hyperfine's exports: the figures of each
// command, a run ended by a signal, results of a rotated round put back in
// the table's order, and ratios taken per round.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_error.h"
#include "bench/hyperfine_results.h"
#include "bench/round_ratios.h"
#include "tests/support/temp_dir.h"

namespace quelbix::bench {
namespace {

// As hyperfine 1.15 writes it, for a round run in the order b, a; the last
// run of b ended by a signal (no exit code).
constexpr const char* kExport = R"({
  "results": [
    {"command": "b --check 'x y'", "mean": 0.2, "stddev": 0.01, "median": 0.2, "user": 0.1,
     "system": 0.05, "min": 0.19, "max": 0.21, "times": [0.19, 0.2, 0.21], "exit_codes": [1, 1, null]},
    {"command": "a", "mean": 0.1, "stddev": 0.0, "median": 0.1, "user": 0.05, "system": 0.02,
     "min": 0.1, "max": 0.1, "times": [0.1, 0.1, 0.1], "exit_codes": [0, 0, 0]}
  ]
})";

class HyperfineExport : public ::testing::Test {
 protected:
  std::string Write(const std::string& text) const {
    const std::string path = dir_ / "export.json";
    testing::WriteFile(path, testing::Bytes(text.begin(), text.end()));
    return path;
  }
  testing::TempDir dir_;
};

TEST_F(HyperfineExport, ReadsEachCommandInTheExportsOrder) {
  const std::vector<CommandTimes> results = ReadHyperfineExport(Write(kExport));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].command, "b --check 'x y'");
  EXPECT_DOUBLE_EQ(results[0].median, 0.2);
  EXPECT_EQ(results[0].times, (std::vector<double>{0.19, 0.2, 0.21}));
  EXPECT_EQ(results[0].exit_codes, (std::vector<int>{1, 1, kNoExitCode}));
  EXPECT_EQ(results[1].command, "a");
  EXPECT_EQ(results[1].exit_codes, (std::vector<int>{0, 0, 0}));
}

TEST_F(HyperfineExport, PutsARotatedRoundBackInTheTablesOrder) {
  const std::vector<CommandTimes> results = ReadHyperfineExport(Write(kExport));
  const std::vector<CommandTimes> ordered = InOrderOf({"a", "b --check 'x y'"}, results);
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered[0].command, "a");
  EXPECT_DOUBLE_EQ(ordered[1].median, 0.2);
  EXPECT_THROW(InOrderOf({"a", "c"}, results), BenchError);
}

TEST_F(HyperfineExport, EveryRunMustExitWithItsCommandsStatus) {
  std::vector<CommandTimes> ordered = InOrderOf({"a", "b --check 'x y'"}, ReadHyperfineExport(Write(kExport)));
  // b's run ended by a signal is no exit 1.
  EXPECT_THROW(CheckExitCodes(ordered, {0, 1}, {"a", "b"}), BenchError);
  ordered[1].exit_codes.back() = 1;
  EXPECT_NO_THROW(CheckExitCodes(ordered, {0, 1}, {"a", "b"}));
  EXPECT_THROW(CheckExitCodes(ordered, {0, 0}, {"a", "b"}), BenchError);
}

TEST_F(HyperfineExport, RejectsWhatIsNotAnExport) {
  const char* const cases[] = {
      "not json",
      R"({"results": 3})",
      R"({"results": [{"command": "a", "median": 0.1, "exit_codes": [0]}]})",
      R"({"results": [{"command": "a", "median": 0.1, "times": [0.1, 0.2], "exit_codes": [0]}]})",
      R"({"results": [{"command": "a", "median": 0.1, "times": ["0.1"], "exit_codes": [0]}]})",
      R"({"results": [{"median": 0.1, "times": [0.1], "exit_codes": [0]}]})",
  };
  for (const char* text : cases) EXPECT_THROW(ReadHyperfineExport(Write(text)), BenchError) << text;
  EXPECT_THROW(ReadHyperfineExport(dir_ / "missing.json"), BenchError);
}

CommandTimes Median(double seconds) { return {"", seconds, {seconds}, {0}}; }

TEST(RoundRatios, TheRatioIsTheMedianOfTheRounds) {
  // The median of the five rounds' ratios is 2.5; the ratio of the pooled
  // medians (4 / 1) and the mean of the rounds (3.7) are not.
  const std::vector<Round> rounds = {{Median(1), Median(1)},
                                     {Median(6), Median(2)},
                                     {Median(4), Median(2)},
                                     {Median(10), Median(1)},
                                     {Median(2.5), Median(1)}};
  const Samples ratios = RatioOverRounds(rounds, {.numerator = 0, .denominator = 1});
  EXPECT_EQ(ratios.values, (std::vector<double>{1, 3, 2, 10, 2.5}));
  EXPECT_DOUBLE_EQ(ratios.Median(), 2.5);
  // (numerator - minus) / denominator, round by round.
  const Round with_cut = {Median(5), Median(2), Median(1)};
  EXPECT_DOUBLE_EQ(RatioOf(with_cut, {.numerator = 0, .denominator = 1, .minus = 2}), 2.0);
  EXPECT_DOUBLE_EQ(RatioOf(with_cut, {.numerator = 1, .denominator = 0}), 0.4);
}

TEST(RoundRatios, EachCommandLeadsOneRoundInTurn) {
  for (int round = 0; round < 3; ++round) {
    std::vector<int> order = RotatedOrder(3, round);
    EXPECT_EQ(order.front(), round);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  }
  EXPECT_EQ(RotatedOrder(2, 3), (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace quelbix::bench
