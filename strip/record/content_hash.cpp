// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/record/content_hash.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "strip/record/xxh3_builds.h"

namespace quelbix {

namespace {

// Hashes bytes in memory, a range of a file, and a growing prefix of a file, each with the XXH3
// build that FastestXxh3 returns. Both file hashes read through ReadBlocks, the prefix hash just
// for bytes it was not told of. Its running state and end_ move together: bytes count when they
// start exactly at end_, and a span hashed early leaves end_ alone until Put confirms it.
constexpr std::size_t kReadBlock = 64 << 10;

// Feeds file[begin, begin + length) to each block's update.
template <typename Update>
int ReadBlocks(StripTarget& target, std::uint64_t begin, std::uint64_t length, Update update) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::min<std::uint64_t>(length, kReadBlock)));
  while (length > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, block.size()));
    const platform::IoResult got = target.ReadToCheck(block.data(), want, begin);
    if (!got.ok()) return got.error;
    // A short read merely moves on, but one of zero bytes would repeat forever.
    if (got.bytes == 0) return kFileEndsBefore;
    update(std::span<const std::uint8_t>(block.data(), got.bytes));
    begin += got.bytes;
    length -= got.bytes;
  }
  return 0;
}

}  // namespace

struct PrefixHash::State {
  const Xxh3Build& xxh3 = FastestXxh3();
  Xxh3State xxh;
  // While xxh has taken in the bytes to be put next already: xxh without
  // them, and where they lie.
  bool has_soon = false;
  Xxh3State without_soon;
  std::span<const std::uint8_t> soon;
};

std::uint64_t HashOfBytes(std::span<const std::uint8_t> bytes) {
  return FastestXxh3().hash(bytes.data(), bytes.size());
}

int HashOfRange(StripTarget& target, std::uint64_t begin, std::uint64_t length, std::uint64_t& hash) {
  const Xxh3Build& xxh3 = FastestXxh3();
  Xxh3State state;
  xxh3.reset(state);
  const int error = ReadBlocks(target, begin, length, [&](std::span<const std::uint8_t> bytes) {
    xxh3.update(state, bytes.data(), bytes.size());
  });
  // Set after a failure too, then covering just the bytes read before it: use hash only when 0 is
  // returned.
  hash = xxh3.digest(state);
  return error;
}

PrefixHash::PrefixHash() : state_(std::make_unique<State>()) { Restart(); }
PrefixHash::~PrefixHash() = default;
PrefixHash::PrefixHash(PrefixHash&&) noexcept = default;
PrefixHash& PrefixHash::operator=(PrefixHash&&) noexcept = default;

void PrefixHash::Restart() {
  state_->xxh3.reset(state_->xxh);
  state_->has_soon = false;
  end_ = 0;
}

void PrefixHash::DropSoon() {
  if (!state_->has_soon) return;
  // A running hash cannot give bytes back, so the copy from before them is restored.
  state_->xxh = state_->without_soon;
  state_->has_soon = false;
}

void PrefixHash::PutSoon(std::uint64_t at, std::span<const std::uint8_t> bytes) {
  DropSoon();
  if (at != end_) return;
  state_->without_soon = state_->xxh;
  state_->xxh3.update(state_->xxh, bytes.data(), bytes.size());
  // The span is kept, not its bytes: the buffer must stay alive and unchanged until Put, which
  // compares address and size, not contents.
  state_->soon = bytes;
  state_->has_soon = true;
}

void PrefixHash::Put(std::uint64_t at, std::span<const std::uint8_t> bytes) {
  // Already hashed, so only end_ moves: with end_ at 4096, PutSoon of 100 bytes leaves it there,
  // and this Put makes it 4196.
  if (state_->has_soon && at == end_ && bytes.data() == state_->soon.data() && bytes.size() == state_->soon.size()) {
    state_->has_soon = false;
    end_ += bytes.size();
    return;
  }
  DropSoon();
  // Past a gap nothing is hashed; UpTo later reads from end_ on.
  if (at != end_) return;
  state_->xxh3.update(state_->xxh, bytes.data(), bytes.size());
  end_ += bytes.size();
}

void PrefixHash::PutZeros(std::uint64_t at, std::uint64_t length) {
  static constexpr std::uint8_t kZeros[kReadBlock] = {};
  while (length > 0 && at == end_) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof kZeros));
    Put(at, std::span(kZeros, n));
    at += n;
    length -= n;
  }
}

int PrefixHash::UpTo(StripTarget& target, std::uint64_t end, std::uint64_t& hash) {
  // A record saved before the write of the bytes hashed soon.
  if (state_->has_soon && end == end_) {
    // has_soon stays set, so the Put that follows still counts without hashing again.
    hash = state_->xxh3.digest(state_->without_soon);
    return 0;
  }
  DropSoon();
  // Told of bytes past end that are not there (a write that failed later,
  // say): start again from the file.
  if (end_ > end) Restart();
  // With end_ at 1000 and end at 1500, only 500 bytes are read; after a restart, all 1500.
  const int error = ReadBlocks(target, end_, end - end_, [&](std::span<const std::uint8_t> bytes) {
    state_->xxh3.update(state_->xxh, bytes.data(), bytes.size());
    end_ += bytes.size();
  });
  if (error != 0) {
    Restart();
    // kFileEndsBefore is no errno, and callers are promised one.
    return error == kFileEndsBefore ? EIO : error;
  }
  hash = state_->xxh3.digest(state_->xxh);
  return 0;
}

}  // namespace quelbix
