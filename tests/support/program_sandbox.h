// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The base of the tests that run the built program: a scratch folder, a
// settings folder and a runtime folder of the test's own, and the options
// that point a run at them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/char_table.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace quelbix::testing {

class ProgramSandbox : public ::testing::Test {
 protected:
  // args for the program, its output (stdout and stderr) to OutputPath(). An
  // entry of env takes the place of the default of that name.
  ChildOptions Options(std::vector<std::string> args, const std::vector<std::string>& env = {}) const {
    ChildOptions options;
    options.args = std::move(args);
    options.env = {"QUELBIX_SETTINGS_DIR=" + config_.path(), "XDG_RUNTIME_DIR=" + runtime_.path()};
    for (const std::string& entry : env) {
      const std::string name = entry.substr(0, entry.find('=') + 1);
      std::erase_if(options.env, [&](const std::string& e) { return e.starts_with(name); });
      options.env.push_back(entry);
    }
    options.output_path = OutputPath();
    return options;
  }
  std::string OutputPath() const { return dir_ / "output.txt"; }
  std::string Output() const { return Text(OutputPath()); }
  static std::string Text(const std::string& path) { return Exists(path) ? AsText(ReadFile(path)) : ""; }
  static std::string Program() { return BinDir() + "/quelbix"; }

  std::string SettingsFolder() const { return config_.path() + "/Vorantic/Quelbix"; }
  std::string Settings() const { return SettingsFolder() + "/Quelbix.dat"; }
  // The table as the settings file, whatever its entries (a 2 stays a 2).
  void SaveSettings(const CharTable& table) const {
    std::filesystem::create_directories(SettingsFolder());
    WriteFile(Settings(), Bytes(table.begin(), table.end()));
  }

  TempDir dir_;
  TempDir config_;
  TempDir runtime_;
};

}  // namespace quelbix::testing
