// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The UTF-8 mode of the block kernels. Well-formed characters are kept, but
// for the C1 controls U+0080..U+009F; a byte below 0x80 is kept when the
// table allows it (its entries 128..255 mean nothing here); every other byte
// is ill-formed and dropped. --check counts ill-formed bytes by maximal
// subparts: the longest start of a well-formed sequence that is cut short
// is one unit, and any other ill-formed byte is one by itself.
//
// A block may end inside a character. Unless at_end, a block whose last 1..3
// bytes are a valid but unfinished start is consumed up to them, and the
// caller presents them again at the front of the next block. At the end of
// the input such a start is ill-formed. A start that is already invalid is
// never held back.
//
// One file per instruction set (utf8_scalar.cpp, utf8_ssse3.cpp,
// utf8_avx2.cpp, utf8_neon.cpp), as for the byte kernels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/char_table.h"

namespace quelbix {

struct Utf8Stripped {
  std::size_t consumed;  // in[consumed, n) are held back: see above
  std::size_t kept;      // bytes written to out
};

// Writes the kept bytes of in[0, consumed) to out, in order. out may equal
// in; otherwise the two must not overlap. Stores follow the rules of
// StripKernel (scratch bytes may follow the kept ones; in place, never ahead
// of the bytes already read) and stay below out + consumed, so in place the
// held-back bytes are still there for the caller to carry.
using Utf8StripKernel = Utf8Stripped (*)(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                         const CharTable& table, bool at_end);

// first_* when there is none.
inline constexpr std::uint64_t kNoOffset = UINT64_MAX;

struct Utf8Counted {
  std::size_t consumed;  // as for the strip
  std::uint64_t ill_formed;
  std::uint64_t first_ill_formed;  // offset in the block, or kNoOffset
  // Characters the strip drops although well-formed: bytes below 0x80 the
  // table drops, and C1 controls (one per character).
  std::uint64_t not_allowed;
  std::uint64_t first_not_allowed;  // offset in the block, or kNoOffset
};

// Counts in[0, consumed), storing nothing.
using Utf8CountKernel = Utf8Counted (*)(const std::uint8_t* in, std::size_t n, const CharTable& table, bool at_end);

// The portable reference every other UTF-8 kernel must agree with.
Utf8Stripped StripUtf8Scalar(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table,
                             bool at_end);
Utf8Counted CountUtf8Scalar(const std::uint8_t* in, std::size_t n, const CharTable& table, bool at_end);

#if defined(__x86_64__)
// SSSE3: the AVX2 scheme on 16 bytes a step.
Utf8Stripped StripUtf8Ssse3(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table,
                            bool at_end);
Utf8Counted CountUtf8Ssse3(const std::uint8_t* in, std::size_t n, const CharTable& table, bool at_end);
// AVX2 (+ POPCNT): keep masks built from byte classes 32 bytes at a time,
// compacted as the byte kernel does. The AVX-512 kernel uses these too.
Utf8Stripped StripUtf8Avx2(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table,
                           bool at_end);
Utf8Counted CountUtf8Avx2(const std::uint8_t* in, std::size_t n, const CharTable& table, bool at_end);
#endif

#if defined(__aarch64__)
// NEON: the AVX2 scheme on 32-byte steps of two vectors.
Utf8Stripped StripUtf8Neon(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const CharTable& table,
                           bool at_end);
Utf8Counted CountUtf8Neon(const std::uint8_t* in, std::size_t n, const CharTable& table, bool at_end);
#endif

}  // namespace quelbix
