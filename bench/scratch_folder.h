// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The benchmark's scratch folder: a fresh folder below a given one, removed
// with everything in it (whatever the programs run there created) when its
// owner goes.
#pragma once

#include <string>

namespace quelbix::bench {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& parent);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // A new folder inside, with the given mode; returns its path.
  std::string MakeFolder(const std::string& name, unsigned mode) const;

 private:
  std::string path_;
};

}  // namespace quelbix::bench
