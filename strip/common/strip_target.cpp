// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/common/strip_target.h"

#include <algorithm>
#include <array>

namespace quelbix {

// Copies front to back through a stack buffer with the target's own ReadAt and WriteAt; an error
// leaves the earlier chunks written.
int StripTarget::CopyWithin(std::uint64_t from, std::uint64_t to, std::uint64_t length) {
  std::array<std::uint8_t, 64 << 10> buffer;
  for (std::uint64_t done = 0; done < length;) {
    // A length of 150000 goes as 65536, 65536 and 18928 bytes.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - done));
    const platform::IoResult got = ReadAt(buffer.data(), n, from + done);
    if (!got.ok()) return got.error;
    // A read that succeeds but falls short has no error of its own to return.
    if (got.bytes < n) return EIO;
    const platform::IoResult put = WriteAt(buffer.data(), n, to + done);
    if (!put.ok()) return put.error;
    done += n;
  }
  return 0;
}

}  // namespace quelbix
