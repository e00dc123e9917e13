// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "helper/settings_helper.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/error_text.h"
#include "platform/xdg_dirs.h"
#include "settings/file_error.h"
#include "settings/settings_file.h"
#include "settings/settings_lock.h"

namespace quelbix {

namespace {

constexpr int kHelperFailed = 1;   // the file could not be written or deleted
constexpr int kHelperRefused = 2;  // not one request, or arguments given

int Refuse(const std::string& why) {
  std::fprintf(stderr, "quelbix-settings-helper: refused: %s\n", why.c_str());
  return kHelperRefused;
}

// Reads to the end of the input, or until it is longer than any request.
bool ReadInput(int fd, std::string& input, int& error) {
  char buffer[kMaxHelperInput + 1];
  while (input.size() <= kMaxHelperInput) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer - input.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    if (n == 0) break;
    input.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void Carry(const HelperRequest& request, const std::string& file_name) {
  if (request.kind == HelperRequest::Kind::kDelete)
    DeleteSettingsFile(file_name);
  else
    WriteSettingsFile(file_name, request.table);
}

}  // namespace

std::optional<HelperRequest> ParseHelperRequest(std::string_view input, std::string& error) {
  HelperRequest request;
  if (input == kDeleteRequest) return request;
  if (input.size() == request.table.size()) {
    request.kind = HelperRequest::Kind::kWrite;
    std::copy(input.begin(), input.end(), request.table.begin());
    return request;
  }
  error = input.size() > kMaxHelperInput ? "more than 256 bytes of input; expected 256 bytes or \"delete\""
                                         : "got " + std::to_string(input.size()) +
                                               " bytes that are not \"delete\"; expected 256 bytes or \"delete\"";
  return std::nullopt;
}

std::string HelperConfigFolder() {
  if (std::getenv("PKEXEC_UID")) return platform::kSystemConfigFolder;
  return platform::MachineConfigFolder();
}

int RunSettingsHelper(int argc, int input_fd) {
  if (argc > 1) return Refuse("takes no arguments");
  std::string input;
  int read_error = 0;
  if (!ReadInput(input_fd, input, read_error))
    return Refuse("cannot read the request: " + platform::ErrorText(read_error));
  std::string why;
  const std::optional<HelperRequest> request = ParseHelperRequest(input, why);
  if (!request) return Refuse(why);
  const std::string folder = HelperConfigFolder();
  // Waits for a save of the command line or of an editor that saves itself.
  // A folder that cannot be locked cannot be saved into either: the save
  // says why.
  const SettingsLock lock = SettingsLock::Take(folder);
  try {
    Carry(*request, SettingsFileName(folder));
  } catch (const FileError& error) {
    std::fprintf(stderr, "quelbix-settings-helper: %s\n", error.what());
    return kHelperFailed;
  }
  return 0;
}

}  // namespace quelbix
