// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The system's description of an errno value.
#pragma once

#include <string>

namespace quelbix::platform {

std::string ErrorText(int errnum);

}  // namespace quelbix::platform
