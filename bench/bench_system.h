// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What the benchmark says about the machine it ran on.
#pragma once

#include <cstdint>
#include <string>

namespace quelbix::bench {

// "ext4", "tmpfs", ... for the file system of dir.
std::string FileSystemType(const std::string& dir);
// The model name of the first CPU in /proc/cpuinfo.
std::string CpuModel();
// The running kernel's release.
std::string KernelRelease();
// Bytes free to an unprivileged user in the file system of dir.
std::uint64_t FreeBytes(const std::string& dir);

}  // namespace quelbix::bench
