// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Sparse files through the real program: the exact bytes, and no more of the
// disk than the result needs, whatever the layout of the holes and whether
// NUL is kept; a file of gigabytes of holes strips on a small file system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "settings/char_table.h"
#include "tests/support/program_sandbox.h"
#include "tests/support/scratch_mounts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_like.h"

namespace quelbix {
namespace {

using testing::AllocatedBytes;
using testing::Bytes;
using testing::Filtered;
using testing::LettersDropping;
using testing::ReadFile;
using testing::ScopedMount;
using testing::TextWithDrops;
using testing::WriteSparse;

constexpr std::size_t kKiB = 1024;

CharTable Table(bool nul_allowed) {
  CharTable table = DefaultSet();
  table[0] = nul_allowed ? 1 : 0;
  return table;
}

// How the data between the holes reads.
enum class Data {
  kWithDrops,  // text with values to drop all through it
  // a block that is dropped whole, then letters only: every hole moves down
  // by exactly a block, and is one at its new place
  kOneBlockDropped,
};

// A file of data and holes, front to back: each part is data of that many
// bytes, or a hole of that many (negative).
Bytes Layout(const std::vector<long>& parts, Data kind) {
  Bytes content;
  if (kind == Data::kOneBlockDropped) content.assign(4096, 0x01);
  std::uint32_t seed = 7;
  for (const long part : parts) {
    const auto size = static_cast<std::size_t>(part < 0 ? -part : part);
    if (part < 0) {
      content.resize(content.size() + size, 0);
    } else {
      const Bytes data =
          kind == Data::kWithDrops ? TextWithDrops(size, ++seed) : LettersDropping(size, 2 * size, ++seed);
      content.insert(content.end(), data.begin(), data.end());
    }
  }
  return content;
}

std::vector<long> ManySmallHoles() {
  std::vector<long> parts;
  for (int i = 0; i < 300; ++i) {
    parts.push_back(4 * kKiB * static_cast<long>(1 + i % 3));
    parts.push_back(-4 * static_cast<long>(kKiB) * static_cast<long>(1 + i % 5));
  }
  return parts;
}

struct HoleCase {
  const char* name;
  std::vector<long> parts;
  bool nul_allowed;
  Data data = Data::kWithDrops;
};

void PrintTo(const HoleCase& c, std::ostream* os) {
  *os << c.name << (c.nul_allowed ? ", NUL allowed" : ", NUL dropped");
}

// The offsets of the blocks of the file that are allocated yet hold only
// zeros, for the failure message.
std::string AllocatedZeroBlocks(const std::string& path) {
  std::string offsets;
  const Bytes content = ReadFile(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  for (off_t at = 0;;) {
    const off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data < 0) break;
    const off_t hole = ::lseek(fd, data, SEEK_HOLE);
    for (off_t block = data; block < hole; block += 4096) {
      const auto first = content.begin() + block;
      const auto last = content.begin() + std::min<off_t>(block + 4096, static_cast<off_t>(content.size()));
      if (std::all_of(first, last, [](std::uint8_t b) { return b == 0; })) offsets += " " + std::to_string(block);
    }
    at = hole;
  }
  ::close(fd);
  return offsets;
}

class SparseStripTest : public testing::ProgramSandbox, public ::testing::WithParamInterface<HoleCase> {
 protected:
  int Run(const std::string& path) { return testing::Child(Program(), Options({path})).Wait(); }
};

// The result is exact, and takes on the disk what the same result written
// afresh as a sparse file takes: a hole that stays is still one, and a
// moved hole is one at its new place.
TEST_P(SparseStripTest, GivesTheExactBytesAndNoMoreAllocationThanTheResultNeeds) {
  const HoleCase& c = GetParam();
  const CharTable table = Table(c.nul_allowed);
  SaveSettings(table);
  const std::string mount_point = dir_ / "tmpfs";
  const ScopedMount tmpfs(mount_point, "tmpfs", "size=64m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::string path = mount_point + "/file";
  const Bytes original = Layout(c.parts, c.data);
  WriteSparse(path, original);
  const std::uint64_t before = AllocatedBytes(path);

  ASSERT_EQ(Run(path), 0) << Output();
  const Bytes expected = Filtered(original, table);
  EXPECT_EQ(ReadFile(path), expected);
  const std::string fresh = mount_point + "/fresh";
  WriteSparse(fresh, expected);
  // Only a block at a moved hole's edge may hold written zeros, and an edge
  // that data does not share is only the file's last block.
  EXPECT_GE(AllocatedBytes(path), AllocatedBytes(fresh));
  EXPECT_LE(AllocatedBytes(path), AllocatedBytes(fresh) + 4096)
      << "allocated before: " << before << "; blocks of zeros allocated at:" << AllocatedZeroBlocks(path) << " of "
      << expected.size();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SparseStripTest,
    ::testing::ValuesIn(std::vector<HoleCase>{
        {"hole at the start", {-512 * static_cast<long>(kKiB), 300 * kKiB}, false},
        {"hole at the start", {-512 * static_cast<long>(kKiB), 300 * kKiB}, true},
        {"hole at the end", {300 * kKiB, -1024 * static_cast<long>(kKiB)}, false},
        {"hole at the end", {300 * kKiB, -1024 * static_cast<long>(kKiB)}, true},
        {"many small holes", ManySmallHoles(), false},
        {"many small holes", ManySmallHoles(), true},
        {"many small holes moved by a block", ManySmallHoles(), true, Data::kOneBlockDropped},
        // Across the pass's 256 KiB blocks.
        {"holes across blocks",
         {200 * kKiB, -128 * static_cast<long>(kKiB), 400 * kKiB, -900 * static_cast<long>(kKiB), 8 * kKiB},
         false},
        {"holes across blocks",
         {200 * kKiB, -128 * static_cast<long>(kKiB), 400 * kKiB, -900 * static_cast<long>(kKiB), 8 * kKiB},
         true},
    }),
    [](const auto& info) {
      std::string name = std::string(info.param.name) + (info.param.nul_allowed ? "_nul_allowed" : "_nul_dropped");
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// Reads [offset, offset + size) of the file at path.
Bytes ReadAt(const std::string& path, std::uint64_t offset, std::size_t size) {
  Bytes bytes(size);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t got = ::pread(fd, bytes.data(), size, static_cast<off_t>(offset));
  ::close(fd);
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

class HugeSparseTest : public SparseStripTest {};

// 5 GiB that hold 20 KB of data, on a 32 MiB file system: the holes that
// stay holes need no space, and those the kept bytes fill need little.
TEST_P(HugeSparseTest, StripsGigabytesOfHolesOnASmallFileSystem) {
  const bool nul_allowed = GetParam().nul_allowed;
  const CharTable table = Table(nul_allowed);
  SaveSettings(table);
  const std::string mount_point = dir_ / "tmpfs";
  const ScopedMount tmpfs(mount_point, "tmpfs", "size=32m");
  ASSERT_TRUE(tmpfs.mounted()) << tmpfs.error();
  const std::string path = mount_point + "/file";
  const std::uint64_t size = std::uint64_t{5} << 30;
  const Bytes head = TextWithDrops(10000, 1);
  const Bytes tail = TextWithDrops(10000, 2);
  const std::uint64_t tail_at = size - 12 * kKiB;
  testing::Write(path, head, 0);
  testing::Write(path, tail, tail_at);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);

  ASSERT_EQ(Run(path), 0) << Output();
  const Bytes head_kept = Filtered(head, table);
  const Bytes tail_kept = Filtered(tail, table);
  if (!nul_allowed) {
    Bytes expected = head_kept;
    expected.insert(expected.end(), tail_kept.begin(), tail_kept.end());
    EXPECT_EQ(ReadFile(path), expected);
    return;
  }
  // The holes are kept bytes: each part moves down by what was dropped before it.
  const std::uint64_t tail_to = tail_at - (head.size() - head_kept.size());
  Bytes expected_head = head_kept;
  expected_head.resize(head_kept.size() + 4096, 0);
  Bytes expected_tail(4096, 0);
  expected_tail.insert(expected_tail.end(), tail_kept.begin(), tail_kept.end());
  expected_tail.resize(expected_tail.size() + (size - tail_at - tail.size()), 0);
  EXPECT_EQ(std::filesystem::file_size(path), tail_to + expected_tail.size() - 4096);
  EXPECT_EQ(ReadAt(path, 0, expected_head.size()), expected_head);
  EXPECT_EQ(ReadAt(path, tail_to - 4096, expected_tail.size() + 1), expected_tail);
  EXPECT_LT(AllocatedBytes(path), 1 << 20) << "the holes stay holes";
}

INSTANTIATE_TEST_SUITE_P(Tables, HugeSparseTest,
                         ::testing::ValuesIn(std::vector<HoleCase>{{"", {}, false}, {"", {}, true}}),
                         [](const auto& info) { return info.param.nul_allowed ? "nul_allowed" : "nul_dropped"; });

}  // namespace
}  // namespace quelbix
