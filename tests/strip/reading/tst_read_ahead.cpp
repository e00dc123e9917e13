// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "settings/char_table.h"
#include "strip/kernels/block_kernels.h"
#include "strip/reading/hole_cursor.h"
#include "strip/reading/read_ahead.h"
#include "tests/support/memory_target.h"
#include "tests/support/temp_dir.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::MemoryTarget;

constexpr std::size_t kBlock = 4096;
constexpr std::size_t kBlocks = 40;

// Waits until the reader has filtered at least count blocks, or a while.
bool FilteredAtLeast(ReadAhead& ahead, std::size_t count) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ahead.FilteredAhead() < count) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A pass that lags behind finds blocks the reader filtered, and their kept
// bytes are the kernel's own for the block as read, which stays beside them.
TEST(ReadAheadTest, APassThatLagsFindsBlocksFilteredAsTheKernelWould) {
  const CharTable table = DefaultSet();
  const Bytes content = testing::TextWithDrops(kBlocks * kBlock + 100, 7);
  MemoryTarget target(content);
  HoleCursor no_holes;
  ReadAhead ahead(target, no_holes, {0, content.size()}, kBlock, {&StripBlockScalar, &table});
  // A full ring, all filtered: the reader has nothing left to do but wait.
  ASSERT_TRUE(FilteredAtLeast(ahead, 2));
  std::size_t found_filtered = 0;
  Bytes kept(kBlock);
  for (std::uint64_t offset = 0; offset < content.size();) {
    const Piece& piece = ahead.PieceAt(offset);
    ASSERT_EQ(piece.kind, Piece::Kind::kData);
    ASSERT_EQ(Bytes(piece.data.begin(), piece.data.end()),
              Bytes(content.begin() + static_cast<std::ptrdiff_t>(offset),
                    content.begin() + static_cast<std::ptrdiff_t>(offset + piece.data.size())));
    if (piece.kept) {
      ++found_filtered;
      const std::size_t count = StripBlockScalar(piece.data.data(), piece.data.size(), kept.data(), table);
      EXPECT_EQ(Bytes(piece.kept->begin(), piece.kept->end()), Bytes(kept.begin(), kept.begin() + count))
          << "at " << offset;
    }
    offset = piece.end();
    // The pass lags: the reader gets ahead again and filters while it waits.
    if (offset % (8 * kBlock) == 0) {
      ASSERT_TRUE(FilteredAtLeast(ahead, found_filtered + 1));
    }
  }
  EXPECT_GE(found_filtered, kBlocks / 8);
}

}  // namespace
}  // namespace quelbix
