// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Scratch folders and small file helpers for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quelbix::testing {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temp folder (or under parent), removed
// with all it holds.
class TempDir {
 public:
  TempDir();
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);  // null value unsets
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_value_ = false;
  std::string old_value_;
};

void WriteFile(const std::string& path, const Bytes& content);
Bytes ReadFile(const std::string& path);
bool Exists(const std::string& path);  // lstat succeeds
std::vector<std::string> ListFolder(const std::string& path);

// Bytes of content whose table entry is non-zero, in order.
template <typename Table>
Bytes Filtered(const Bytes& content, const Table& table) {
  Bytes kept;
  for (std::uint8_t byte : content)
    if (table[byte] != 0) kept.push_back(byte);
  return kept;
}

// Deterministic pseudo-random bytes.
Bytes RandomBytes(std::size_t size, std::uint32_t seed);

// Letters with a sprinkling of other values, about a quarter of them, most of
// which the default set drops.
Bytes TextWithDrops(std::size_t size, std::uint32_t seed);

inline std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace quelbix::testing
