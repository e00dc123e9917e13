// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The prefix hash takes the bytes it is told in before they are written,
// and counts them only once they are.
#include <gtest/gtest.h>

#include <span>

#include "strip/record/content_hash.h"
#include "tests/support/memory_target.h"
#include "tests/support/text_like.h"

namespace quelbix {
namespace {

using testing::Bytes;
using testing::MemoryTarget;

constexpr std::size_t kPiece = 5000;

Bytes Text(std::size_t size) { return testing::TextLike(size, 11); }

std::uint64_t HashOfFirst(const Bytes& bytes, std::size_t n) { return HashOfBytes(std::span(bytes).first(n)); }

TEST(PrefixHashTest, BytesHashedSoonCountOncePutAndAreNotReadBack) {
  const Bytes told = Text(3 * kPiece);
  // The file says otherwise: a hash of what it holds would not match.
  MemoryTarget file(Bytes(told.size(), 'x'));
  PrefixHash prefix;
  std::uint64_t hash = 0;
  for (std::size_t at = 0; at < told.size(); at += kPiece) {
    const std::span<const std::uint8_t> piece = std::span(told).subspan(at, kPiece);
    prefix.PutSoon(at, piece);
    // A record saved before the write vouches for what stands before it.
    ASSERT_EQ(prefix.UpTo(file, at, hash), 0);
    EXPECT_EQ(hash, HashOfFirst(told, at)) << "before the write at " << at;
    prefix.Put(at, piece);
  }
  ASSERT_EQ(prefix.UpTo(file, told.size(), hash), 0);
  EXPECT_EQ(hash, HashOfBytes(told));
}

TEST(PrefixHashTest, BytesHashedSoonButNotPutAreForgotten) {
  const Bytes in_file = Text(2 * kPiece);
  MemoryTarget file(in_file);
  PrefixHash prefix;
  prefix.Put(0, std::span(in_file).first(kPiece));
  // The write of these failed; the repair put the file's own bytes there.
  const Bytes never_written(kPiece, 'y');
  prefix.PutSoon(kPiece, never_written);
  prefix.Put(kPiece, std::span(in_file).subspan(kPiece));
  std::uint64_t hash = 0;
  ASSERT_EQ(prefix.UpTo(file, in_file.size(), hash), 0);
  EXPECT_EQ(hash, HashOfBytes(in_file));

  // Or nothing was put, and the record reaches past them: read back.
  PrefixHash second;
  second.Put(0, std::span(in_file).first(kPiece));
  second.PutSoon(kPiece, never_written);
  ASSERT_EQ(second.UpTo(file, in_file.size(), hash), 0);
  EXPECT_EQ(hash, HashOfBytes(in_file));
}

TEST(PrefixHashTest, APutOfOtherBytesThanTheSoonOnesHashesThoseBytes) {
  const Bytes in_file = Text(kPiece);
  MemoryTarget file(Bytes(kPiece, 'x'));
  PrefixHash prefix;
  const Bytes soon(kPiece, 'y');
  prefix.PutSoon(0, soon);
  prefix.Put(0, in_file);
  std::uint64_t hash = 0;
  ASSERT_EQ(prefix.UpTo(file, kPiece, hash), 0);
  EXPECT_EQ(hash, HashOfBytes(in_file));
}

}  // namespace
}  // namespace quelbix
