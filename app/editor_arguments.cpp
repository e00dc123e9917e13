// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "app/editor_arguments.h"

#include <charconv>
#include <string_view>

namespace quelbix {

namespace {

// Turns an editor request into "--name=value" arguments and back. Both directions share these
// prefixes, so a change here reaches the two sides together. The encoded list has no program name,
// while decoding skips argv[0], so the caller has to put one in front.
constexpr std::string_view kLockFd = "--lock-fd=";
constexpr std::string_view kMessage = "--message=";
constexpr std::string_view kExitStatus = "--exit-status=";

// The whole text must be a number that fits an int: "12" passes, "12x" and "" do not.
bool ParseInt(std::string_view text, int* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::vector<std::string> EncodeEditorRequest(const EditorRequest& request) {
  std::vector<std::string> arguments;
  // Left out when negative; decoding then keeps the default of -1.
  if (request.lock_fd >= 0) arguments.push_back(std::string(kLockFd) + std::to_string(request.lock_fd));
  for (const std::string& message : request.messages) arguments.push_back(std::string(kMessage) + message);
  arguments.push_back(std::string(kExitStatus) + std::to_string(request.exit_status));
  return arguments;
}

EditorRequest DecodeEditorRequest(int argc, const char* const* argv) {
  EditorRequest request;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    int number = 0;
    // A number that does not parse matches no branch, and the field keeps its value.
    if (argument.starts_with(kLockFd) && ParseInt(argument.substr(kLockFd.size()), &number))
      request.lock_fd = number;
    else if (argument.starts_with(kMessage))
      request.messages.emplace_back(argument.substr(kMessage.size()));
    else if (argument.starts_with(kExitStatus) && ParseInt(argument.substr(kExitStatus.size()), &number))
      request.exit_status = number;
  }
  return request;
}

}  // namespace quelbix
