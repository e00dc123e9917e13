// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// rewrite_in_place FILE [BLOCK_BYTES]: FILE read and written back in place,
// unfiltered, in blocks of BLOCK_BYTES (default 1 MiB). See rewrite_in_place.h.
#include "bench/rewrite_in_place.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: rewrite_in_place FILE [BLOCK_BYTES [DURABLE_CUT_LENGTH]]\n");
    return 2;
  }
  const std::size_t block = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::size_t{1} << 20;
  const off_t durable_length = argc > 3 ? static_cast<off_t>(std::strtoll(argv[3], nullptr, 10)) : -1;
  if (block == 0) return 2;
  if (const int error = quelbix::bench::RewriteInPlace(argv[1], block, durable_length)) {
    std::fprintf(stderr, "rewrite_in_place: %s: %s\n", argv[1], std::strerror(error));
    return 1;
  }
  return 0;
}
