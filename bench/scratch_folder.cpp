// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "bench/scratch_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "bench/bench_error.h"

namespace quelbix::bench {

ScratchFolder::ScratchFolder(const std::string& parent) {
  const std::string pattern = parent + "/quelbix-bench.XXXXXX";
  // mkdtemp writes the chosen name over the six X, so it needs a writable, null-terminated copy of
  // the pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) FailErrno("mkdtemp in " + parent);
  path_ = name.data();
}

// The error_code overload reports failure without throwing, which a destructor must not do.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// An existing name is an error. The umask still applies: 0777 under umask 022 becomes 0755.
std::string ScratchFolder::MakeFolder(const std::string& name, unsigned mode) const {
  const std::string folder = *this / name;
  if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0) FailErrno("mkdir " + folder);
  return folder;
}

}  // namespace quelbix::bench
