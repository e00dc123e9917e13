// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "strip/check_file.h"
#include "strip/kernels/kernel_table.h"
#include "strip/reading/hole_cursor.h"
#include "tests/support/scratch_mounts.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;

// Tests that counting disallowed bytes gives the same count and first offset whichever kernel runs
// and however the file is laid out. The kernels are first compared in memory with the scalar
// reference, then through CheckFile on real files. Sparse layouts are described as lists of parts,
// from which one function builds the expected bytes and another writes the file with real holes. A
// plain byte loop over those expected bytes then supplies the report that CheckFile must match.
CharTable RandomTable(std::uint32_t seed) {
  const Bytes bytes = testing::RandomBytes(256, seed);
  CharTable table{};
  // Allowed entries come out as 1 or 2, so a kernel must test for nonzero, not for 1: byte 99
  // gives 0, 100 gives 1, 101 gives 2, 102 gives 0.
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = bytes[i] < 100 ? 0 : bytes[i] % 3;
  return table;
}

CharTable AllAllowed() {
  CharTable table;
  table.fill(1);
  return table;
}

// Every counting kernel this CPU runs agrees with the reference, at every
// length around its vector widths and its per-lane sums, and at odd starts.
TEST(CountKernelTest, EveryKernelCountsLikeTheScalarOne) {
  // The furthest read ends at 63 + 3 * 255 * 64 + 17 = 49040, inside these 65536 bytes; longer
  // lengths below need a larger buffer.
  const Bytes data = testing::RandomBytes(64 << 10, 21);
  // The all-zero table makes every byte count, which fills per-lane sums fastest; AllAllowed must
  // give 0.
  const CharTable tables[] = {DefaultSet(), CharTable{}, AllAllowed(), RandomTable(3), RandomTable(4)};
  int kernels = 0;
  for (const KernelInfo& info : SupportedKernels()) {
    const CountKernel count = info.count;
    ++kernels;
    for (const CharTable& table : tables)
      for (std::size_t start : {0, 1, 31, 63})
        for (std::size_t n : {0, 1, 31, 32, 33, 63, 64, 65, 127, 200, 4096, 255 * 64, 256 * 64 + 1, 3 * 255 * 64 + 17})
          EXPECT_EQ(count(data.data() + start, n, table), CountNotAllowedScalar(data.data() + start, n, table))
              << info.name << " start " << start << " n " << n;
  }
  // With an empty kernel list the loop would compare nothing and still pass.
  EXPECT_GE(kernels, 1) << "the scalar one at least";
}

class CheckFileTest : public ::testing::Test {
 protected:
  // Runs the file through each supported kernel and compares count and first offset with those of
  // the front kernel, taken as the scalar one. The report returned is from the run's own kernel,
  // so error and size are checked by callers for that one alone.
  CheckReport Check(const std::string& path, const CharTable& table) const {
    for (const KernelInfo& info : SupportedKernels()) {
      const CheckReport report = CheckFile(path.c_str(), table, info);
      const CheckReport scalar = CheckFile(path.c_str(), table, SupportedKernels().front());
      EXPECT_EQ(report.not_allowed, scalar.not_allowed) << info.name;
      EXPECT_EQ(report.first_offset, scalar.first_offset) << info.name;
    }
    return CheckFile(path.c_str(), table, KernelOfRun().Required());
  }
  // GoogleTest builds a new fixture for each test, so tests can reuse short file names.
  testing::TempDir dir_;
};

TEST_F(CheckFileTest, CountsAcrossBlocksAndFindsTheFirst) {
  const CharTable table = DefaultSet();
  Bytes content(kCheckBlock * 2 + 77, 'a');
  // The first block holds nothing to drop, so the reported offset must include the bytes of the
  // blocks before it.
  content[kCheckBlock + 5] = 0;
  content[kCheckBlock * 2 + 70] = 0xff;
  // This is the last byte of the file, at the end of the short third block.
  content[kCheckBlock * 2 + 76] = 0x7f;
  testing::WriteFile(dir_ / "f", content);
  const CheckReport report = Check(dir_ / "f", table);
  EXPECT_EQ(report.error, 0);
  EXPECT_EQ(report.size, content.size());
  EXPECT_EQ(report.not_allowed, 3u);
  EXPECT_EQ(report.first_offset, kCheckBlock + 5);
  // Checking must leave the file as it was.
  EXPECT_EQ(testing::ReadFile(dir_ / "f"), content);

  const Bytes text = testing::TextWithDrops(300'000, 5);
  testing::WriteFile(dir_ / "t", text);
  const CheckReport mixed = Check(dir_ / "t", table);
  // The loop below has no bound: the text must hold at least one byte to drop.
  std::size_t first = 0;
  while (table[text[first]] != 0) ++first;
  EXPECT_EQ(mixed.not_allowed, text.size() - testing::Filtered(text, table).size());
  EXPECT_EQ(mixed.first_offset, first);
}

TEST_F(CheckFileTest, CleanAndEmptyFilesHoldNothing) {
  // Exactly one block, so the end of the file falls on a block boundary.
  testing::WriteFile(dir_ / "clean", Bytes(kCheckBlock, 'x'));
  testing::WriteFile(dir_ / "empty", {});
  for (const char* name : {"clean", "empty"}) {
    const CheckReport report = Check(dir_ / name, DefaultSet());
    EXPECT_EQ(report.error, 0) << name;
    EXPECT_EQ(report.not_allowed, 0u) << name;
  }
}

TEST_F(CheckFileTest, AFileThatCannotBeReadGivesItsError) {
  EXPECT_EQ(CheckFile((dir_ / "missing").c_str(), DefaultSet(), KernelOfRun().Required()).error, ENOENT);
  // On Linux a directory can be opened for reading, and it is read that fails with EISDIR.
  EXPECT_EQ(CheckFile(dir_.path().c_str(), DefaultSet(), KernelOfRun().Required()).error, EISDIR);
}

// A part of a sparse file, front to back.
struct Part {
  enum class Kind {
    kHole,
    kText,   // text with bytes to drop, NUL among them
    kClean,  // letters only: nothing to drop
  };
  Kind kind;
  std::size_t size;
};

Part Hole(std::size_t size) { return {Part::Kind::kHole, size}; }
Part Text(std::size_t size) { return {Part::Kind::kText, size}; }
Part Clean(std::size_t size) { return {Part::Kind::kClean, size}; }

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * kKiB;

// What the file reads as: the holes' zeros and the data.
Bytes Content(const std::vector<Part>& parts) {
  Bytes content;
  // The seed restarts on each call, so the same parts always give the same bytes; the writer and
  // the test each call this and rely on it. Text parts within one file get different seeds, from
  // 12 up.
  std::uint32_t seed = 11;
  for (const Part& part : parts) {
    const Bytes data = part.kind == Part::Kind::kHole    ? Bytes(part.size, 0)
                       : part.kind == Part::Kind::kClean ? Bytes(part.size, 'q')
                                                         : testing::TextWithDrops(part.size, ++seed);
    content.insert(content.end(), data.begin(), data.end());
  }
  return content;
}

// The file of parts, its holes made by the length alone and never written.
void WriteWithHoles(const std::string& path, const std::vector<Part>& parts) {
  const Bytes content = Content(parts);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  // The full length is set before any data, so a hole at the end still counts towards the file's
  // size.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(content.size())), 0);
  std::size_t at = 0;
  for (const Part& part : parts) {
    if (part.kind != Part::Kind::kHole) {
      ASSERT_EQ(::pwrite(fd, content.data() + at, part.size, static_cast<off_t>(at)), static_cast<ssize_t>(part.size));
    }
    // Holes advance the offset too, keeping it valid for both the content and the file.
    at += part.size;
  }
  ASSERT_EQ(::close(fd), 0);
}

// What reading every byte gives.
CheckReport ReadEverything(const Bytes& content, const CharTable& table) {
  CheckReport report;
  report.size = content.size();
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (table[content[i]] != 0) continue;
    // Only the first hit sees a count of 0 and sets the offset. With no hit the offset keeps its
    // default, which CheckFile must then report as well.
    if (report.not_allowed++ == 0) report.first_offset = i;
  }
  return report;
}

// Whether files in folder can have holes: a file given a length alone takes
// no space.
bool MakesHoles(const std::string& folder) {
  const std::string probe = folder + "/probe";
  WriteWithHoles(probe, {Hole(kMiB)});
  // Measured before the unlink, while the probe still has a path.
  const bool holes = testing::AllocatedBytes(probe) < kMiB;
  ::unlink(probe.c_str());
  return holes;
}

struct SparseCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::vector<Part> parts;
};

void PrintTo(const SparseCase& c, std::ostream* os) { *os << c.name; }

// Adds parameters through WithParamInterface because CheckFileTest already derives from Test. The
// bool says whether NUL is allowed.
class SparseCheckTest : public CheckFileTest, public ::testing::WithParamInterface<std::tuple<SparseCase, bool>> {};

// The holes are counted, not read, as the zeros they read as: the count and
// the first offset are those of reading every byte, NUL allowed or not.
TEST_P(SparseCheckTest, CountsLikeReadingEveryByte) {
  if (!MakesHoles(dir_.path())) GTEST_SKIP() << dir_.path() << " makes no holes";
  const auto& [c, nul_allowed] = GetParam();
  CharTable table = DefaultSet();
  // With NUL dropped a hole adds its whole length to the count; with NUL allowed it adds nothing,
  // and the first offset may lie beyond it.
  table[0] = nul_allowed ? 1 : 0;
  const std::string path = dir_ / "sparse";
  // An ASSERT in the helper returns from the helper alone; this wrapper stops the test too.
  ASSERT_NO_FATAL_FAILURE(WriteWithHoles(path, c.parts));
  const Bytes content = Content(c.parts);

  const CheckReport expected = ReadEverything(content, table);
  const CheckReport report = Check(path, table);
  EXPECT_EQ(report.error, 0);
  EXPECT_EQ(report.size, expected.size);
  EXPECT_EQ(report.not_allowed, expected.not_allowed);
  EXPECT_EQ(report.first_offset, expected.first_offset);
}

// Many holes, more than the hole cursor holds at a time.
std::vector<Part> ManyHoles() {
  std::vector<Part> parts;
  for (int i = 0; i < 300; ++i) {
    // Parts 0 to 2 are clean, so with NUL allowed the first drop lies behind three holes.
    parts.push_back(i % 7 == 3 ? Text(4 * kKiB) : Clean(4 * kKiB));
    // Lengths cycle through the shortest hole to skip, then 4 and 8 KiB more, so the limit itself
    // is covered.
    parts.push_back(Hole(kShortestHoleToSkip + 4 * kKiB * (i % 3)));
  }
  return parts;
}

// Expected results follow from the layout: CleanDataAroundAHole counts exactly 1 MiB with NUL
// dropped and 0 with it allowed. In HoleBeforeTheFirstDrop the first offset is 8192 with NUL
// dropped, and at least 1056768 with it allowed.
std::vector<SparseCase> SparseCases() {
  return {
      {"HoleAtStart", {Hole(kMiB), Text(64 * kKiB)}},
      {"HoleInTheMiddle", {Text(100'000), Hole(kMiB), Text(50'000)}},
      {"HoleAtEnd", {Text(64 * kKiB), Hole(kMiB)}},
      {"HoleBeforeTheFirstDrop", {Clean(8 * kKiB), Hole(kMiB), Text(8 * kKiB)}},
      {"CleanDataAroundAHole", {Clean(8 * kKiB), Hole(kMiB), Clean(8 * kKiB)}},
      {"AllHole", {Hole(3 * kMiB)}},
      {"NoHoles", {Text(3 * kCheckBlock + 5)}},
      {"HoleTooShortToSkip", {Clean(4 * kKiB), Hole(8 * kKiB), Text(4 * kKiB)}},
      {"ManyHoles", ManyHoles()},
  };
}

// Nine layouts, each with NUL allowed and dropped, make 18 tests.
INSTANTIATE_TEST_SUITE_P(Layouts, SparseCheckTest,
                         ::testing::Combine(::testing::ValuesIn(SparseCases()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<SparseCase, bool>>& info) {
                           // Gives names such as HoleAtEnd_NulDropped in place of bare indices.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_NulAllowed" : "_NulDropped");
                         });

}  // namespace
}  // namespace quelbix
