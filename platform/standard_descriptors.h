// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Descriptors 0, 1 and 2, whatever the caller left them as.
#pragma once

namespace quelbix::platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed (0 and 1
// read-only, so that writes to a closed stdout still fail). Run it
// before any other open: a program started with stderr closed would
// otherwise get the file it works on as descriptor 2, and write its
// messages into it. Returns false when one cannot be opened.
bool OpenStandardDescriptors();

}  // namespace quelbix::platform
