// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// quelbix --utf8 on the real program: the strip, -, --check, what it
// refuses, and kills at random instants, each result exact against the
// scalar reference on the whole original.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "settings/char_table.h"
#include "strip/kernels/utf8_kernels.h"
#include "tests/support/child_process.h"
#include "tests/support/program_sandbox.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_like.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::Child;
using testing::ReadFile;
using testing::WriteFile;

Bytes Expected(const Bytes& original, const CharTable& table) {
  // A strip only removes bytes, so a buffer of the original's size is enough; the count of kept
  // bytes then trims the unused tail.
  Bytes out(original.size());
  out.resize(StripUtf8Scalar(original.data(), original.size(), out.data(), table, true).kept);
  return out;
}

// Copies by the string's length, so zero bytes inside a string come through.
Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// UTF-8 text with about a tenth of its characters beyond ASCII, and now and
// then a byte that is not well formed.
Bytes Utf8Text(std::size_t size, std::uint32_t seed) {
  // The second list gives the pieces' weights in the same order, so the two must stay the same
  // length. The pieces cover two-, three- and four-byte characters, two control characters (U+0085
  // and 0x01), an encoded surrogate, which UTF-8 forbids, and a lone continuation byte.
  return testing::PiecesAtRandom(
      size, {"text ", "\n", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xc2\x85", "\xed\xa0\x80", "\x80", "\x01"},
      {60, 6, 4, 3, 3, 1, 1, 1, 1}, seed);
}

class Utf8StripTest : public testing::ProgramSandbox {
 protected:
  // Waits for the program to end, so the caller can look at the file and Output() straight
  // afterwards.
  int Run(std::vector<std::string> args) { return Child(Program(), Options(std::move(args))).Wait(); }
};

TEST_F(Utf8StripTest, KeepsWellFormedCharactersAndSaysWhatCheckFinds) {
  const std::string path = dir_ / "notes.txt";
  // U+0085 takes bytes 18 and 19, and 0x01 is byte 24: the two characters not allowed. The
  // surrogate's three bytes from offset 20 and the stray 0x80 at 23 count as one ill-formed
  // sequence each, which makes four.
  const Bytes original = AsBytes("caf\xc3\xa9 na\xc3\xafve \xf0\x9f\x98\x80 \xc2\x85\xed\xa0\x80\x80\x01!\n");
  WriteFile(path, original);
  EXPECT_EQ(Run({"--check", "--utf8", path}), 1) << Output();
  EXPECT_EQ(Output(), "'" + path +
                          "': 4 ill-formed sequences, the first at offset 20; 2 characters not allowed, the first at "
                          "offset 18\n");
  EXPECT_EQ(Run({"--utf8", path}), 0) << Output();
  // Of the 27 bytes 7 go: two for U+0085, three for the surrogate, the stray 0x80 and 0x01. Both
  // spaces around the dropped run stay.
  EXPECT_EQ(ReadFile(path), AsBytes("caf\xc3\xa9 na\xc3\xafve \xf0\x9f\x98\x80 !\n"));
  EXPECT_EQ(Run({"--check", "--utf8", path}), 0) << Output();
}

TEST_F(Utf8StripTest, RefusesWideTextAndBytesFrom128InItsList) {
  const struct {
    const char* name;
    std::string content;
  } wide[] = {{"utf-16le",
               "\xff\xfe"
               "a\0b\0"},
              {"utf-16be", "\xfe\xff\0a\0b"},
              {"utf-32le", std::string("\xff\xfe\0\0a\0\0\0", 8)},
              {"utf-32be", std::string("\0\0\xfe\xff\0\0\0a", 8)}};
  for (const auto& w : wide) {
    SCOPED_TRACE(w.name);
    const std::string path = dir_ / w.name;
    WriteFile(path, AsBytes(w.content));
    EXPECT_EQ(Run({"--utf8", path}), 1) << Output();
    EXPECT_NE(Output().find("'" + path + "' looks like UTF-16 (or UTF-32), not UTF-8; nothing was changed"),
              std::string::npos)
        << Output();
    EXPECT_EQ(ReadFile(path), AsBytes(w.content));
  }
  const std::string path = dir_ / "text";
  WriteFile(path, AsBytes("\xef\xbb\xbfkept\n"));
  // Bytes from 128 up are only parts of characters in UTF-8, so a list cannot name them here. This
  // run comes first on the same file: had it stripped by its list, the newline would be gone and
  // the last comparison would fail.
  EXPECT_EQ(Run({"--utf8", "--keep", "0x20-0x7e,128-255", path}), 64) << Output();
  EXPECT_EQ(Run({"--utf8", path}), 0) << Output();
  EXPECT_EQ(ReadFile(path), AsBytes("\xef\xbb\xbfkept\n")) << "the UTF-8 mark is a character like any other";
}

TEST_F(Utf8StripTest, FiltersAStreamAcrossItsReads) {
  const Bytes original = Utf8Text(1 << 20, 3);
  const std::string in = dir_ / "in";
  WriteFile(in, original);
  const std::string out = dir_ / "out";
  // The shell takes the program as $0 and the two paths as $1 and $2; the quotes keep each one
  // word.
  EXPECT_EQ(Child("/bin/sh", Options({"-c", "\"$0\" --utf8 - < \"$1\" > \"$2\"", Program(), in, out})).Wait(), 0);
  EXPECT_TRUE(ReadFile(out) == Expected(original, DefaultSet()));
}

// SIGKILL at random instants, then the next run finishes exactly.
TEST_F(Utf8StripTest, AKillAtARandomInstantIsFinishedInUtf8Mode) {
  // One generator gives the text's seed and then the delays, so another order of draws changes
  // what a given seed tests.
  std::mt19937 random(testing::TrialSeed() + 36);
  const Bytes original = Utf8Text(16 << 20, random());
  const Bytes expected = Expected(original, DefaultSet());
  const std::string path = dir_ / "file";
  WriteFile(path, original);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run({"--utf8", path}), 0) << Output();
  ASSERT_TRUE(ReadFile(path) == expected);
  // This spans the program's start and the comparison above as well as the strip, so a late delay
  // may find the child already finished; the next run then meets a stripped file and must leave it
  // as it is.
  const auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  for (int trial = 0; trial < 4; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // The run before left the file stripped, so each trial needs the original again.
    WriteFile(path, original);
    Child child(Program(), Options({"--utf8", path}));
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<long>(0, full.count())(random)));
    child.Signal(SIGKILL);
    // The killed process must be gone before the next run opens the file. Its status is not
    // checked, as it may have ended by itself.
    child.Wait();
    EXPECT_EQ(Run({"--utf8", path}), 0) << Output();
    EXPECT_TRUE(ReadFile(path) == expected) << "not the --utf8 strip of the original";
  }
}

}  // namespace
}  // namespace quelbix
