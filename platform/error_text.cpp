// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "platform/error_text.h"

#include <system_error>

namespace quelbix::platform {

// The C++ library's text for errno values: thread-safe on every POSIX system,
// without the GNU and XSI strerror_r that differ in what they return.
std::string ErrorText(int errnum) { return std::generic_category().message(errnum); }

}  // namespace quelbix::platform
