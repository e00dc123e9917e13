// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "strip/pass/pass_writes.h"

#include <algorithm>
#include <cstring>

namespace quelbix {

namespace {

bool OutOfSpace(int error) { return error == ENOSPC || error == EDQUOT; }

}  // namespace

platform::IoResult WriteFreeingSpace(StripTarget& target, const std::uint8_t* buffer, std::size_t size,
                                     std::uint64_t offset) {
  platform::IoResult put = target.WriteAt(buffer, size, offset);
  if (!OutOfSpace(put.error) || target.SyncFileSystem() != 0) return put;
  const platform::IoResult rest = target.WriteAt(buffer + put.bytes, size - put.bytes, offset + put.bytes);
  return {put.bytes + rest.bytes, rest.error};
}

platform::IoResult WriteRepeated(StripTarget& target, std::span<std::uint8_t> buffer, std::uint8_t value,
                                 std::uint64_t offset, std::uint64_t length) {
  std::memset(buffer.data(), value, buffer.size());
  platform::IoResult done;
  while (done.bytes < length) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - done.bytes));
    const platform::IoResult put = WriteFreeingSpace(target, buffer.data(), n, offset + done.bytes);
    done.bytes += put.bytes;
    if (!put.ok()) {
      done.error = put.error;
      break;
    }
  }
  return done;
}

platform::IoResult ZeroRange(StripTarget& target, std::span<std::uint8_t> buffer, std::uint64_t offset,
                             std::uint64_t length) {
  int punched = target.PunchHole(offset, length);
  // A copy-on-write file system may need space even to punch.
  if (OutOfSpace(punched) && target.SyncFileSystem() == 0) punched = target.PunchHole(offset, length);
  if (punched == 0) return {static_cast<std::size_t>(length), 0};
  return WriteRepeated(target, buffer, 0, offset, length);
}

CutResult CutDurably(StripTarget& target, std::uint64_t length, std::uint64_t shortest) {
  const platform::Position found = target.Size();
  if (!found.ok()) return {false, "fstat", found.error, shortest};
  if (found.value < shortest) return {false, nullptr, 0, found.value};
  if (const int error = target.DataSync()) return {false, "sync", error, found.value};
  if (const int error = target.Truncate(length)) return {false, "truncate", error, found.value};
  if (const int error = target.DataSync()) return {true, "sync", error, found.value};
  return {true, nullptr, 0, found.value};
}

namespace {

// How far below the write the zeros that the other program's cut left are
// looked for.
constexpr std::uint64_t kZerosLookedAt = 64 << 10;

// The hole map counts in whole blocks: the block that holds the other
// program's end, and the one the write began in, read as data. Below `end`,
// the zeros up to it are the ones the cut left; the bytes before them are
// that program's.
std::uint64_t EndBeforeZeros(StripTarget& target, std::uint64_t begin, std::uint64_t end) {
  std::uint8_t buffer[4096];
  while (end > begin) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, end - begin));
    const platform::IoResult got = target.ReadToCheck(buffer, n, end - n);
    if (!got.ok() || got.bytes != n) return end;
    for (std::size_t i = n; i > 0; --i)
      if (buffer[i - 1] != 0) return end - n + i;
    end -= n;
  }
  return end;
}

}  // namespace

std::uint64_t UndoGrowthAfterCut(StripTarget& target, std::uint64_t offset, std::uint64_t end) {
  // The end of the last data below the write: where the other program's cut
  // left the file, if the write landed past it.
  std::uint64_t cut = 0;
  for (std::uint64_t at = 0; at < offset;) {
    const platform::Position data = target.NextData(at);
    if (!data.ok() || data.value >= offset) break;
    const platform::Position hole = target.NextHole(data.value);
    if (!hole.ok()) return offset;
    cut = std::min(hole.value, offset);
    at = hole.value;
  }
  cut = EndBeforeZeros(target, cut > kZerosLookedAt ? cut - kZerosLookedAt : 0, cut);
  const platform::Position size = target.Size();
  // Only what the write itself put back is taken off; what another program
  // wrote past it since stays.
  if (size.ok() && size.value == end) target.Truncate(cut);
  return cut;
}

}  // namespace quelbix
