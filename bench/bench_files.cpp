// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/bench_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bench/bench_error.h"

namespace quelbix::bench {

namespace {

// Opens, copies and compares files for the benchmark, turning a failed system call into an
// exception. FreshCopy rebuilds a work file from its master by way of OpenFile and AppendCopy. The
// Bytes overload of FileEquals and FilesEqual both end in the callback overload, which walks the
// file block by block and pulls the wanted bytes for the same offset. Reads there carry explicit
// offsets, so the loop depends on no file position.
constexpr std::size_t kCompareBlock = std::size_t{1} << 20;

void SyncData(const platform::PosixFile& file, const std::string& path) {
  if (::fdatasync(file.Fd()) != 0) FailErrno("fdatasync " + path);
}

}  // namespace

platform::PosixFile OpenFile(const std::string& path, int flags, unsigned mode) {
  platform::PosixFile file = platform::PosixFile::Open(path.c_str(), flags, static_cast<mode_t>(mode));
  if (!file.IsOpen()) FailErrno("open " + path);
  return file;
}

std::uint64_t FileSize(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) FailErrno("stat " + path);
  return static_cast<std::uint64_t>(info.st_size);
}

void WriteAt(const platform::PosixFile& file, const Bytes& content, std::uint64_t offset) {
  const platform::IoResult result = file.WriteAt(content.data(), content.size(), offset);
  if (!result.ok()) FailErrno("write", result.error);
}

void AppendCopy(const platform::PosixFile& source, const platform::PosixFile& target, std::uint64_t size) {
  off_t in = 0;
  while (static_cast<std::uint64_t>(in) < size) {
    // The kernel advances in by the bytes copied, so a short copy resumes where it stopped. The
    // null offset makes target use and move its own file position.
    const ssize_t n =
        ::copy_file_range(source.Fd(), &in, target.Fd(), nullptr, size - static_cast<std::uint64_t>(in), 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means source ended before size bytes; taken as progress, it would keep the loop running
    // forever.
    if (n <= 0) FailErrno("copy_file_range");
  }
}

// The old file is unlinked first, so the copy is a new file and not an overwrite; a path that
// doesn't exist yet is fine, as unlink's result is ignored.
void FreshCopy(const std::string& master, const std::string& path, bool sync) {
  ::unlink(path.c_str());
  const platform::PosixFile source = OpenFile(master, O_RDONLY);
  const platform::PosixFile target = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
  AppendCopy(source, target, FileSize(master));
  if (sync) SyncData(target, path);
}

bool FileEquals(const std::string& path, const ExpectedBytes& expected, std::uint64_t expected_size) {
  // A longer file with a matching start must not pass, and the loop below looks no further than
  // expected_size.
  if (FileSize(path) != expected_size) return false;
  const platform::PosixFile file = OpenFile(path, O_RDONLY);
  Bytes got(kCompareBlock), want(kCompareBlock);
  for (std::uint64_t at = 0; at < expected_size;) {
    const platform::IoResult read = file.ReadAt(got.data(), got.size(), at);
    if (!read.ok()) FailErrno("read " + path, read.error);
    const std::size_t n = read.bytes;
    // The order matters: expected fills want before memcmp reads it. A file that shrank after the
    // size check (n == 0) or an expected side that runs short counts as unequal.
    if (n == 0 || expected(at, want.data(), n) != n || std::memcmp(got.data(), want.data(), n) != 0) return false;
    at += n;
  }
  return true;
}

bool FileEquals(const std::string& path, const Bytes& expected) {
  return FileEquals(
      path,
      [&](std::uint64_t at, std::uint8_t* out, std::size_t n) {
        // The cap keeps memcpy inside expected should the file grow after the size check.
        const std::size_t m = static_cast<std::size_t>(std::min<std::uint64_t>(n, expected.size() - at));
        std::memcpy(out, expected.data() + at, m);
        return m;
      },
      expected.size());
}

bool FilesEqual(const std::string& a, const std::string& b) {
  const platform::PosixFile other = OpenFile(b, O_RDONLY);
  return FileEquals(
      a,
      [&](std::uint64_t at, std::uint8_t* out, std::size_t n) {
        const platform::IoResult read = other.ReadAt(out, n, at);
        if (!read.ok()) FailErrno("read " + b, read.error);
        return read.bytes;
      },
      FileSize(b));
}

}  // namespace quelbix::bench
