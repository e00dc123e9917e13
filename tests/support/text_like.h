// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Text-like test data, deterministic, for the benchmarks and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace quelbix::testing {

// Words of lower-case letters with spaces, punctuation, line breaks (some
// CRLF) and tabs; now and then a UTF-8 letter (two bytes >= 0x80) or a
// control byte, which the default set drops: about 2% of the bytes go.
Bytes TextLike(std::size_t size, std::uint64_t seed);

// UTF-8 text: words with spaces and line breaks, where each character is at
// random, with the given chance in percent, one of 2 bytes (half of them), 3
// bytes (two in five) or 4 (one in ten). All of it well-formed but perhaps
// the last character, which the size may cut short; no controls but line
// feeds, no C1 controls. 0 percent: plain ASCII text.
Bytes Utf8Text(std::size_t size, unsigned percent_non_ascii, std::uint64_t seed);

// size bytes of pieces picked at random, each by its weight.
Bytes PiecesAtRandom(std::size_t size, const std::vector<std::string>& pieces, const std::vector<double>& weights,
                     std::uint32_t seed);

// Letters with one byte in every `every` that the default set drops (0x01):
// 25 for text with 4% dropped, 1000 for a nearly clean file.
Bytes LettersDropping(std::size_t size, std::size_t every, std::uint32_t seed);

// The seed of a test's random trials, printed once so that a failure can be
// repeated: $QUELBIX_TEST_SEED when set, else a fresh one.
std::uint32_t TrialSeed();

}  // namespace quelbix::testing
