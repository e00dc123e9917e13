// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The page-cached floor writes exactly as many bytes as the strip keeps,
// never ahead of what it has read, and leaves the file that long, with its
// syncs or without.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "bench/rewrite_in_place.h"
#include "platform/io_buffer.h"
#include "tests/support/temp_dir.h"

namespace quelbix::bench {
namespace {

struct ShareCase {
  std::uint64_t kept, size, block;
};

const std::vector<ShareCase> kShareCases = {
    {0, 1000, 256},
    {1000, 1000, 256},
    {1, 1000, 256},
    {999, 1000, 7},
    {383, 1000, 1000},
    {383, 1000, 4096},
    {100, 262144 * 3 + 5, 262144},
    // Above 4 GiB, where kept * read no longer fits in 64 bits.
    {(std::uint64_t{5} << 32) / 3, std::uint64_t{5} << 32, 262144},
};

TEST(KeptShare, SumsToTheKeptLengthAndStaysBehindTheReads) {
  for (const ShareCase& c : kShareCases) {
    std::uint64_t written = 0;
    for (std::uint64_t read = c.block;; read += c.block) {
      const std::uint64_t now = KeptShare(c.kept, c.size, read);
      ASSERT_GE(now, written) << c.kept << "/" << c.size << " at " << read;
      ASSERT_LE(now, std::min(read, c.size)) << c.kept << "/" << c.size << " at " << read;
      // Spread evenly: each block writes its share, within one byte.
      const std::uint64_t got = std::min(read, c.size) - (read - c.block);
      ASSERT_LE(static_cast<long double>(now - written), static_cast<long double>(c.kept) * got / c.size + 1);
      written = now;
      if (read >= c.size) break;
    }
    EXPECT_EQ(written, c.kept) << c.kept << "/" << c.size;
  }
}

TEST(RewriteKeeping, LeavesTheKeptLengthOfTheFileItsBlocksStartWith) {
  testing::TempDir dir;
  const std::string path = dir / "file";
  testing::Bytes content = testing::RandomBytes(10 * 4096 + 77, 5);
  // With its syncs too, as the sparse-file floors run it.
  for (const bool durable : {false, true}) {
    for (const std::uint64_t kept : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{20000}, content.size()}) {
      testing::WriteFile(path, content);
      ASSERT_EQ(RewriteKeeping(path.c_str(), 4096, kept, durable), 0);
      const testing::Bytes result = testing::ReadFile(path);
      ASSERT_EQ(result.size(), kept) << "durable " << durable;
      // Block i's share is block i's bytes from the write position's place in
      // a copy line on (zeros past the block), written after the shares
      // before it.
      std::uint64_t at = 0;
      for (std::uint64_t start = 0; start < content.size(); start += 4096) {
        const std::uint64_t end = std::min<std::uint64_t>(start + 4096, content.size());
        const std::uint64_t share = KeptShare(kept, content.size(), end) - at;
        const std::uint64_t from = start + platform::WriteStart(at);
        for (std::uint64_t j = 0; j < share; ++j)
          ASSERT_EQ(result[at + j], from + j < end ? content[from + j] : 0)
              << kept << " at " << at + j << " durable " << durable;
        at += share;
      }
    }
  }
}

TEST(RewriteKeeping, RefusesAKeptLengthLongerThanTheFile) {
  testing::TempDir dir;
  const std::string path = dir / "file";
  testing::WriteFile(path, testing::Bytes(100, 'a'));
  EXPECT_EQ(RewriteKeeping(path.c_str(), 4096, 101), EINVAL);
  EXPECT_EQ(testing::ReadFile(path).size(), 100u);
  EXPECT_EQ(RewriteKeeping((dir / "missing").c_str(), 4096, 0), ENOENT);
}

}  // namespace
}  // namespace quelbix::bench
