// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// What assistive tools see of the byte grid: a table of 16 x 16 cells, each
// named like "41, A, allowed", checked when the value is allowed, selected
// and focused when it is the current cell, with Toggle and SetFocus actions.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace quelbix {

class ByteGrid;

// For QAccessible::installFactory: the table interface of a ByteGrid.
QAccessibleInterface* ByteGridAccessibleFactory(const QString& class_name, QObject* object);

// The current cell moved, or the grid took the focus: selection and, with
// the focus, focus events for the cell.
void NotifyCurrentCell(ByteGrid* grid);
// A cell's entry changed between allowed and not: its checked state and name.
void NotifyCellToggled(ByteGrid* grid, int value);

}  // namespace quelbix
