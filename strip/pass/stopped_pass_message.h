// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What a strip that did not finish says about the file it leaves.
#pragma once

#include <string>

#include "strip/pass/pass_report.h"

namespace quelbix {

// One line: why the pass stopped, and what the file now holds, by offset.
std::string DescribeStoppedPass(const PassReport& report);

}  // namespace quelbix
