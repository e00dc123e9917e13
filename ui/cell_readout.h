// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The readout of a grid cell: its value in hexadecimal and decimal, and the
// character itself.
#pragma once

#include <QString>

namespace quelbix {

// Digit table of the cell labels and readouts, indexed by a nibble.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// "0x41  065  'A'" for row 4, column 1; a quote character is doubled.
QString CellReadout(int row, int column);

// What a screen reader says for a cell: "41, A, allowed". Control
// characters and the invisible ones go by their short names ("00, NUL",
// "20, space", "A0, no-break space").
QString CellAccessibleName(int value, bool allowed);

}  // namespace quelbix
