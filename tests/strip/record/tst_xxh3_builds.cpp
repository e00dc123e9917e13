// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Every build of XXH3 gives the hashes that records already hold.
#include "strip/record/xxh3_builds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/support/text_like.h"

namespace quelbix {
namespace {

using testing::Bytes;

Bytes Counting(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
  return bytes;
}

// The hash of bytes fed to build's stream in pieces of random lengths.
std::uint64_t Streamed(const Xxh3Build& build, const std::uint8_t* bytes, std::size_t size, std::mt19937& random) {
  Xxh3State state;
  build.reset(state);
  std::uniform_int_distribution<std::size_t> piece(0, 3000);
  for (std::size_t at = 0; at < size;) {
    const std::size_t n = std::min(piece(random), size - at);
    build.update(state, bytes + at, n);
    at += n;
  }
  return build.digest(state);
}

TEST(Xxh3Builds, GiveTheHashesOfEarlierRecords) {
  const Bytes bytes = Counting((1 << 20) + 7);
  std::mt19937 random(testing::TrialSeed());
  EXPECT_EQ(BaselineXxh3().hash(bytes.data(), bytes.size()), 0xfa826f0376200e48ULL);
  EXPECT_EQ(FastestXxh3().hash(bytes.data(), bytes.size()), 0xfa826f0376200e48ULL);
  EXPECT_EQ(Streamed(FastestXxh3(), bytes.data(), bytes.size(), random), 0xfa826f0376200e48ULL);
  EXPECT_EQ(FastestXxh3().hash(nullptr, 0), 0x2d06800538d394c2ULL);
}

#if defined(__x86_64__)
Bytes RandomBytes(std::size_t size, std::mt19937& random) {
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(Xxh3Builds, Avx2AgreesWithBaselineAtAnyLengthAndAlignment) {
  if (!CpuHasAvx2()) GTEST_SKIP() << "no AVX2 on this CPU";
  std::mt19937 random(testing::TrialSeed() + 1);
  const Bytes bytes = RandomBytes(64 << 10, random);
  std::uniform_int_distribution<std::size_t> start(0, 63);
  // Short ones, past the 240 bytes hashed without the stripe loop, and
  // past the stream's internal buffer and its 1 KiB blocks.
  std::uniform_int_distribution<std::size_t> length(0, bytes.size() - 64);
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t at = start(random);
    const std::size_t n = trial < 100 ? static_cast<std::size_t>(trial) * 5 : length(random);
    const std::uint64_t expected = BaselineXxh3().hash(bytes.data() + at, n);
    ASSERT_EQ(Avx2Xxh3().hash(bytes.data() + at, n), expected) << "at " << at << ", " << n << " bytes";
    ASSERT_EQ(Streamed(Avx2Xxh3(), bytes.data() + at, n, random), expected) << "at " << at << ", " << n << " bytes";
  }
}

TEST(Xxh3Builds, FastestIsAvx2WhereTheCpuHasIt) {
  EXPECT_EQ(&FastestXxh3(), CpuHasAvx2() ? &Avx2Xxh3() : &BaselineXxh3());
}
#endif

}  // namespace
}  // namespace quelbix
