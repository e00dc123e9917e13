// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// read_floor FILE: the floor of quelbix --check. FILE read from start to end
// exactly as the check reads it (the same blocks, buffer and pread loop),
// without counting anything.
#include <fcntl.h>

#include <cstdio>
#include <cstring>

#include "platform/io_buffer.h"
#include "platform/posix_file.h"
#include "strip/check_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_floor FILE\n");
    return 2;
  }
  using quelbix::kCheckBlock;
  const quelbix::platform::PosixFile file =
      quelbix::platform::PosixFile::Open(argv[1], O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!file.IsOpen()) {
    std::fprintf(stderr, "read_floor: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const quelbix::platform::IoBuffer buffer(kCheckBlock);
  std::uint64_t offset = 0;
  for (;;) {
    const quelbix::platform::IoResult read = file.ReadAt(buffer.data(), kCheckBlock, offset);
    if (!read.ok()) {
      std::fprintf(stderr, "read_floor: %s: %s\n", argv[1], std::strerror(read.error));
      return 1;
    }
    offset += read.bytes;
    if (read.bytes < kCheckBlock) return 0;
  }
}
