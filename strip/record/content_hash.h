// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Hashes (XXH3, 64 bits) of the file's bytes that a progress record vouches
// for: the stripped part before its write position, its copy, and the bytes
// just past what it covers. The next run hashes them again before it writes
// anything, so a file restored, rewritten or cut since is never taken for
// the one the strip left.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "strip/common/strip_target.h"

namespace quelbix {

// The hash of bytes held in memory.
std::uint64_t HashOfBytes(std::span<const std::uint8_t> bytes);

// What HashOfRange returns when the file ends before the range does.
inline constexpr int kFileEndsBefore = -1;

// The hash of file[begin, begin + length) into hash, read in blocks; 0, an
// errno, or kFileEndsBefore.
int HashOfRange(StripTarget& target, std::uint64_t begin, std::uint64_t length, std::uint64_t& hash);

// The hash of file[0, end) for a growing end, kept up as the pass puts its
// kept bytes down in order, so that a record's hash costs no second read.
// Whatever it was not told is read back from the file.
class PrefixHash {
 public:
  PrefixHash();
  ~PrefixHash();
  PrefixHash(PrefixHash&&) noexcept;
  PrefixHash& operator=(PrefixHash&&) noexcept;

  // bytes now stand in the file at offset at; they count when they follow
  // what came before.
  void Put(std::uint64_t at, std::span<const std::uint8_t> bytes);
  void PutZeros(std::uint64_t at, std::uint64_t length);
  // bytes are to be put at offset at next: hashed now, while they are in the
  // cache, and counted when Put of the very same span follows. Any other
  // call forgets them (the write failed, say).
  void PutSoon(std::uint64_t at, std::span<const std::uint8_t> bytes);
  // The hash of file[0, end) into hash; 0, or the errno of reading back.
  int UpTo(StripTarget& target, std::uint64_t end, std::uint64_t& hash);

 private:
  struct State;
  void Restart();
  void DropSoon();

  std::unique_ptr<State> state_;
  std::uint64_t end_ = 0;  // the hash covers file[0, end_)
};

}  // namespace quelbix
