// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A folder in memory (tmpfs) for the page-cached comparisons, where no sync
// and no disk stands between a program and its floor: the scratch folder
// itself when it is on a tmpfs, else a private tmpfs mounted below it for
// the run (root only). When neither is possible, the scratch folder, and
// description() says so.
#pragma once

#include <cstdint>
#include <string>

namespace quelbix::bench {

class MemoryFolder {
 public:
  MemoryFolder(const std::string& scratch, std::uint64_t size_bytes);
  ~MemoryFolder();
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;

  const std::string& path() const { return path_; }
  bool in_memory() const { return in_memory_; }
  // "tmpfs (the scratch folder)", "tmpfs of 800 MiB mounted for the run",
  // or "ext4, not a tmpfs (mount: Operation not permitted)".
  const std::string& description() const { return description_; }

 private:
  std::string path_;
  bool mounted_ = false;
  bool in_memory_ = false;
  std::string description_;
};

}  // namespace quelbix::bench
