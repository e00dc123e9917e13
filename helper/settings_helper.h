// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// quelbix-settings-helper: the one privileged step of saving the machine-wide
// set from a normal desktop session. The editor starts it through pkexec
// (polkit action example.vorantic.Quelbix.save-settings) and writes one
// request to its stdin: the 256 bytes of the table, or the word "delete".
// It trusts nothing else from its caller: no arguments, and under pkexec no
// environment either.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/char_table.h"

namespace quelbix {

struct HelperRequest {
  enum class Kind { kWrite, kDelete };
  Kind kind = Kind::kDelete;
  CharTable table{};  // for kWrite
};

// The longest input that can be a request; reading stops one byte past it.
inline constexpr std::size_t kMaxHelperInput = 256;
inline constexpr std::string_view kDeleteRequest = "delete";

// Exactly 256 bytes (a table, written as it is) or exactly "delete";
// anything else is refused, with why in error.
std::optional<HelperRequest> ParseHelperRequest(std::string_view input, std::string& error);

// The configuration folder the helper writes below: /etc/xdg when started by
// pkexec ($PKEXEC_UID set), whatever the environment says; otherwise the
// folder every other part of the program reads (platform::MachineConfigFolder),
// so that tests can point a helper they start themselves elsewhere.
std::string HelperConfigFolder();

// The whole helper: reads the request from input_fd, writes or deletes the
// settings file, and answers an exit status; a failure prints one line to
// stderr.
int RunSettingsHelper(int argc, int input_fd);

}  // namespace quelbix
