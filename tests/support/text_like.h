// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Text-like test data, deterministic, for the benchmarks and the tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/support/temp_dir.h"

namespace quelbix::testing {

// Words of lower-case letters with spaces, punctuation, line breaks (some
// CRLF) and tabs; now and then a UTF-8 letter (two bytes >= 0x80) or a
// control byte, which the default set drops: about 2% of the bytes go.
Bytes TextLike(std::size_t size, std::uint64_t seed);

}  // namespace quelbix::testing
