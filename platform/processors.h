// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// How many processors this process may run on.
#pragma once

namespace quelbix::platform {

// The processors in this process's affinity mask (taskset, a container's
// cpuset), at least 1.
int UsableProcessors();

}  // namespace quelbix::platform
