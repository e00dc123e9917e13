// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The two colours of the allowed set: the grid's cells and the legend under
// it take them from here.
#pragma once

#include <QColor>

namespace quelbix {

inline QColor AllowedColour() { return QColor(0, 128, 0); }
inline QColor NotAllowedColour() { return QColor(255, 0, 0); }
inline QColor CellColour(bool allowed) { return allowed ? AllowedColour() : NotAllowedColour(); }

}  // namespace quelbix
