// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "tests/support/text_like.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>

namespace quelbix::testing {

namespace {

// xorshift64*: fast, deterministic, good enough for test data.
struct Rng {
  // Must not be zero: shifts and XORs turn zero into zero, so Next would return 0 for good. The
  // constant that the callers add while seeding keeps a seed of 0 away from that.
  std::uint64_t state;
  std::uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The product is only the output; the state goes on from the unmultiplied value.
    return state * 0x2545F4914F6CDD1Dull;
  }
};

constexpr const char* kWords[] = {
    "the",     "of",      "and",     "to",      "in",      "is",       "that",  "for",   "it",      "as",
    "was",     "with",    "be",      "by",      "on",      "not",      "he",    "this",  "are",     "or",
    "his",     "from",    "at",      "which",   "but",     "have",     "an",    "had",   "they",    "you",
    "were",    "their",   "one",     "all",     "we",      "can",      "her",   "has",   "there",   "been",
    "file",    "strip",   "byte",    "value",   "buffer",  "kernel",   "table", "block", "quickly", "system",
    "process", "written", "between", "machine", "allowed", "character"};
// The six single blanks have to stay in front: TextLike takes the length from the index, one byte
// below 6 and two from there on. They also make a plain blank the outcome in six cases of ten.
constexpr const char* kPunctuation[] = {" ", " ", " ", " ", " ", " ", ", ", ". ", "; ", ": "};
// The lone zero byte has to stay last, at index 5, since TextLike gives that index a length of its
// own.
constexpr const char* kOdd[] = {"\xc3\xa9", "\xc3\xbc", "\xe2\x80\x94", "\x1b", "\f", "\x00"};

}  // namespace

// Each round spends one random number on all its choices, taking a different group of bits for
// each: the low five for whether an odd piece comes, then from bit 8 which one, from bit 16 the
// word, from bit 40 the line ending and from bit 48 the punctuation.
Bytes TextLike(std::size_t size, std::uint64_t seed) {
  Bytes bytes(size);
  std::uint8_t* out = bytes.data();
  Rng rng{seed * 0x9E3779B97F4A7C15ull + 1};
  std::size_t at = 0;
  // Stops at size in the middle of a piece if need be, so the buffer is filled exactly and never
  // overrun.
  const auto put = [&](const char* text, std::size_t length) {
    for (std::size_t j = 0; j < length && at < size; ++j) out[at++] = static_cast<std::uint8_t>(text[j]);
  };
  std::size_t column = 0;
  while (at < size) {
    const std::uint64_t r = rng.Next();
    if ((r & 31) == 0) {
      const char* odd = kOdd[(r >> 8) % 6];
      // strlen would see the zero byte as an empty string and nothing would be written, hence the
      // fixed length of 1.
      put(odd, (r >> 8) % 6 == 5 ? 1 : std::strlen(odd));
    }
    const char* word = kWords[(r >> 16) % (sizeof kWords / sizeof *kWords)];
    const std::size_t length = std::strlen(word);
    put(word, length);
    column += length + 1;
    if (column > 72) {
      // One line ending in eight is CRLF and one in sixteen a line feed with a tab. The remainders
      // 0 of 8 and 1 of 16 cannot meet, so the order of the tests does not matter.
      if ((r >> 40) % 8 == 0)
        put("\r\n", 2);
      else if ((r >> 40) % 16 == 1)
        put("\n\t", 2);
      else
        put("\n", 1);
      column = 0;
    } else {
      put(kPunctuation[(r >> 48) % 10], (r >> 48) % 10 < 6 ? 1 : 2);
    }
  }
  return bytes;
}

namespace {

// A code point of 2, 3 or 4 bytes in UTF-8, not C1 and not a surrogate.
std::uint32_t NonAsciiCodePoint(Rng& rng) {
  const std::uint64_t r = rng.Next();
  const std::uint64_t kind = r % 10;
  const std::uint64_t above = r >> 8;
  // Starting at 0xA0 steps over the C1 controls 0x80 to 0x9F; the end, 0x7FF, is the last code
  // point of two bytes.
  if (kind < 5) return static_cast<std::uint32_t>(0xA0 + above % (0x800 - 0xA0));
  if (kind < 9) {
    // The range is short by the 0x800 surrogates, and what lands on or after 0xD800 moves up past
    // them: 0xD800 becomes 0xE000, and the highest value, 0xF7FF, becomes 0xFFFF.
    const auto cp = static_cast<std::uint32_t>(0x800 + above % (0x10000 - 0x800 - 0x800));
    return cp < 0xD800 ? cp : cp + 0x800;
  }
  return static_cast<std::uint32_t>(0x10000 + above % 0x100000);
}

// Takes code points from 0x80 up; there is no branch for ASCII. The branches write all but the
// last byte, which has the same form for every length. 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 |
// 0x29 = 0xA9.
void PutUtf8(Bytes& bytes, std::uint32_t cp) {
  if (cp < 0x800) {
    bytes.push_back(static_cast<std::uint8_t>(0xC0 | cp >> 6));
  } else if (cp < 0x10000) {
    bytes.push_back(static_cast<std::uint8_t>(0xE0 | cp >> 12));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (cp >> 6 & 0x3F)));
  } else {
    bytes.push_back(static_cast<std::uint8_t>(0xF0 | cp >> 18));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (cp >> 12 & 0x3F)));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (cp >> 6 & 0x3F)));
  }
  bytes.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
}

}  // namespace

Bytes Utf8Text(std::size_t size, unsigned percent_non_ascii, std::uint64_t seed) {
  Rng rng{seed * 0x9E3779B97F4A7C15ull + 7};
  Bytes bytes;
  bytes.reserve(size + 4);
  std::size_t column = 0;
  const auto put = [&](char c) {
    // Never true at 0 percent and always at 100 or more. Blanks pass through here too and may be
    // replaced, while the line feeds below are pushed directly and stay.
    if (rng.Next() % 100 < percent_non_ascii)
      PutUtf8(bytes, NonAsciiCodePoint(rng));
    else
      bytes.push_back(static_cast<std::uint8_t>(c));
  };
  while (bytes.size() < size) {
    const char* word = kWords[rng.Next() % (sizeof kWords / sizeof *kWords)];
    for (const char* c = word; *c; ++c) put(*c);
    // Counts characters, not bytes, so lines with many long characters take more bytes.
    column += std::strlen(word) + 1;
    if (column > 72) {
      bytes.push_back('\n');
      column = 0;
    } else {
      put(' ');
    }
  }
  bytes.resize(size);
  return bytes;
}

// every has to be at least 1, being the step of the second loop. The first 0x01 comes half a step
// in: 100 bytes with every 25 have it at 12, 37, 62 and 87.
Bytes LettersDropping(std::size_t size, std::size_t every, std::uint32_t seed) {
  Bytes text = RandomBytes(size, seed);
  for (std::uint8_t& byte : text) byte = static_cast<std::uint8_t>('a' + byte % 26);
  for (std::size_t i = every / 2; i < size; i += every) text[i] = 0x01;
  return text;
}

std::uint32_t TrialSeed() {
  // The initialiser of a static local runs once, on the first call, so the line is printed once
  // and all callers in the process get the same seed. A value that is not a number reads as 0.
  static const std::uint32_t seed = [] {
    const char* given = std::getenv("QUELBIX_TEST_SEED");
    const std::uint32_t chosen =
        given ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    std::cout << "QUELBIX_TEST_SEED=" << chosen << "\n";
    return chosen;
  }();
  return seed;
}

// The weights are relative and need not add up to 1. There must be no more of them than pieces,
// since the drawn index goes straight into pieces, and a piece that is not empty must be able to
// come up, or the loop would not end.
Bytes PiecesAtRandom(std::size_t size, const std::vector<std::string>& pieces, const std::vector<double>& weights,
                     std::uint32_t seed) {
  std::mt19937 random(seed);
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
  Bytes bytes;
  while (bytes.size() < size) {
    const std::string& piece = pieces[pick(random)];
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace quelbix::testing
