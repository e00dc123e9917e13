// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// rewrite_in_place FILE [BLOCK_BYTES [DURABLE_CUT_LENGTH]]: FILE read and
// written back in place, unfiltered, in blocks of BLOCK_BYTES (default 1 MiB).
// rewrite_in_place --keep KEPT_LENGTH FILE BLOCK_BYTES [--durable]: only as
// many bytes written as a strip keeping KEPT_LENGTH writes, then the cut;
// --durable adds the strip's write-back and syncs. See rewrite_in_place.h.
#include "bench/rewrite_in_place.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: rewrite_in_place FILE [BLOCK_BYTES [DURABLE_CUT_LENGTH]]\n"
               "       rewrite_in_place --keep KEPT_LENGTH FILE BLOCK_BYTES [--durable]\n");
  return 2;
}

int Report(const char* path, int error) {
  if (error == 0) return 0;
  std::fprintf(stderr, "rewrite_in_place: %s: %s\n", path, std::strerror(error));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--keep") {
    const bool durable = argc == 6 && std::string_view(argv[5]) == "--durable";
    if (argc != 5 && !durable) return Usage();
    const std::uint64_t kept = std::strtoull(argv[2], nullptr, 10);
    const std::size_t block = std::strtoull(argv[4], nullptr, 10);
    if (block == 0) return Usage();
    return Report(argv[3], quelbix::bench::RewriteKeeping(argv[3], block, kept, durable));
  }
  if (argc < 2) return Usage();
  const std::size_t block = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : std::size_t{1} << 20;
  const off_t durable_length = argc > 3 ? static_cast<off_t>(std::strtoll(argv[3], nullptr, 10)) : -1;
  if (block == 0) return Usage();
  return Report(argv[1], quelbix::bench::RewriteInPlace(argv[1], block, durable_length));
}
