// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The set of --keep LIST, for a strip or a check of this run alone.
#pragma once

#include <optional>
#include <string>

#include "settings/char_table.h"

namespace quelbix {

// The set LIST names; none, after a usage message on stderr, when LIST is
// bad, or, with utf8 (where the set applies to bytes below 128 only), when
// it names a byte from 128 on.
std::optional<CharTable> KeptSet(const std::string& list, bool utf8);

}  // namespace quelbix
