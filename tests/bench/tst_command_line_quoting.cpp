// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The benchmark's command lines reach the program word for word, through
// sh and through hyperfine -N, which split them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/command_line.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace quelbix::bench {
namespace {

const std::vector<std::string> kWords = {
    "plain/path-1.dat", "with space", "it's", "back\\slash", "$HOME", "*", "", "\"q\"", "a\nb", "--x=y;z"};

std::string Bracketed(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "<" + word + ">";
  return text;
}

class CommandLineQuoting : public ::testing::Test {
 protected:
  // What program printed, run with args; its status must be 0.
  std::string Output(const std::string& program, const std::vector<std::string>& args) const {
    testing::ChildOptions options;
    options.args = args;
    options.output_path = dir_ / ("out" + std::to_string(++calls_) + ".txt");
    testing::Child child(program, options);
    EXPECT_EQ(child.Wait(), 0);
    return testing::AsText(testing::ReadFile(options.output_path));
  }
  testing::TempDir dir_;
  mutable int calls_ = 0;
};

TEST_F(CommandLineQuoting, ShellGetsEachWordBack) {
  std::vector<std::string> printf_words = {"printf", "<%s>"};
  printf_words.insert(printf_words.end(), kWords.begin(), kWords.end());
  EXPECT_EQ(Output("/bin/sh", {"-c", CommandLine(printf_words)}), Bracketed(kWords));
  // Quoted twice, as a script given to sh -c inside a command line.
  const std::string inner = CommandLine(printf_words);
  EXPECT_EQ(Output("/bin/sh", {"-c", CommandLine({"/bin/sh", "-c", inner})}), Bracketed(kWords));
}

TEST_F(CommandLineQuoting, HyperfineWithoutAShellGetsEachWordBack) {
  const std::string hyperfine = "/usr/bin/hyperfine";
  if (!testing::Exists(hyperfine)) GTEST_SKIP() << "no hyperfine (scripts/install-deps --bench)";
  std::vector<std::string> printf_words = {"/usr/bin/printf", "<%s>"};
  printf_words.insert(printf_words.end(), kWords.begin(), kWords.end());
  const std::string output = dir_ / "runs.txt";
  Output(hyperfine, {"-N", "--style", "none", "--runs", "1", "--output", output, CommandLine(printf_words)});
  EXPECT_EQ(testing::AsText(testing::ReadFile(output)), Bracketed(kWords));
}

}  // namespace
}  // namespace quelbix::bench
