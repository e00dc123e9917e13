// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/strip_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/io_buffer.h"

namespace quelbix {

namespace {

// Moves bytes from one descriptor to another through a single block that the kernel compacts in
// place, so no second buffer is needed. Both loops read, strip, write out whatever was kept, and
// end at the end of input or at the first failed call, whose name and errno go into the report
// beside the counts so far. A read or write that a signal interrupts is simply tried again.
ssize_t ReadSome(int fd, std::uint8_t* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// 0, or the errno of the write that failed.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

StreamReport StripUtf8Stream(int in_fd, int out_fd, const CharTable& table, Utf8StripKernel kernel) {
  StreamReport report;
  const platform::IoBuffer buffer(kStreamBlock);
  std::uint8_t* const block = buffer.data();
  std::size_t held = 0;
  for (;;) {
    const ssize_t got = ReadSome(in_fd, block + held, kStreamBlock - held);
    if (got < 0) {
      report.failed_call = "read";
      report.error = errno;
      return report;
    }
    report.read_bytes += static_cast<std::uint64_t>(got);
    const std::size_t n = held + static_cast<std::size_t>(got);
    // At the end of input the kernel runs once more, over the held bytes alone and told that no
    // more will come, so the return waits until that last result is written.
    const Utf8Stripped stripped = kernel(block, n, block, table, got == 0);
    if (const int error = WriteAll(out_fd, block, stripped.kept)) {
      report.failed_call = "write";
      report.error = error;
      return report;
    }
    // Counted only once the whole result is out: after a failed write, the part of it that did go
    // out is missing here.
    report.written_bytes += stripped.kept;
    if (got == 0) return report;
    // With n = 131072 and 131070 consumed, 2 bytes are held and the next read asks for at most
    // 131070.
    held = n - stripped.consumed;
    std::copy(block + stripped.consumed, block + n, block);
  }
}

StreamReport StripStream(int in_fd, int out_fd, const CharTable& table, StripKernel kernel) {
  StreamReport report;
  const platform::IoBuffer buffer(kStreamBlock);
  std::uint8_t* const block = buffer.data();
  for (;;) {
    const ssize_t got = ReadSome(in_fd, block, kStreamBlock);
    if (got < 0) {
      report.failed_call = "read";
      report.error = errno;
      return report;
    }
    if (got == 0) return report;
    report.read_bytes += static_cast<std::uint64_t>(got);
    const std::size_t kept = kernel(block, static_cast<std::size_t>(got), block, table);
    if (const int error = WriteAll(out_fd, block, kept)) {
      report.failed_call = "write";
      report.error = error;
      return report;
    }
    report.written_bytes += kept;
  }
}

}  // namespace quelbix
