// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// File helpers of the benchmark, on platform::PosixFile; each fails the run
// (BenchError) instead of returning an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix_file.h"
#include "tests/support/temp_dir.h"

namespace quelbix::bench {

using testing::Bytes;

platform::PosixFile OpenFile(const std::string& path, int flags, unsigned mode = 0644);
std::uint64_t FileSize(const std::string& path);

// content at offset, all of it.
void WriteAt(const platform::PosixFile& file, const Bytes& content, std::uint64_t offset);

// Appends size bytes of source (from its start) to target's end, in the
// kernel (copy_file_range).
void AppendCopy(const platform::PosixFile& source, const platform::PosixFile& target, std::uint64_t size);
// A fresh copy of master at path, in the page cache and, when sync is set,
// written out so that no write-back of the copy runs during a timed run.
void FreshCopy(const std::string& master, const std::string& path, bool sync);

// Fills out with up to n expected bytes from offset at; returns how many.
using ExpectedBytes = std::function<std::size_t(std::uint64_t at, std::uint8_t* out, std::size_t n)>;
// Whether the file holds exactly expected_size bytes as expected yields them,
// compared 1 MiB at a time.
bool FileEquals(const std::string& path, const ExpectedBytes& expected, std::uint64_t expected_size);
bool FileEquals(const std::string& path, const Bytes& expected);
bool FilesEqual(const std::string& a, const std::string& b);

}  // namespace quelbix::bench
