// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor's form is a fixed design in pixels at 96 dpi, which Qt's own
// scale factor already multiplies for the monitor. When the window would not
// fit the work area (the screen less its panels), the whole design is scaled
// down by one more factor of our own, as a lower density would scale it:
// positions, sizes, the smallest size, fonts and the grid's cells. Qt has no
// per-window factor (QT_SCALE_FACTOR holds for every window), so the form's
// placement, its fonts and the grid apply it themselves.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace quelbix {

// Below this factor the texts would be too small to read; a window that does
// not fit even then is placed at the work area's top-left.
inline constexpr double kSmallestDesignScale = 0.6;

// The frame a window manager adds, for as long as the window's own frame
// margins are not known.
inline constexpr QSize kDesignFrame{16, 38};

// The factor that makes the design and its frame fit the work area:
// min(1, (work height - frame height) / design height,
//        (work width - frame width) / design width), at least kSmallestDesignScale.
double FittingScale(const QSize& work_area, const QSize& frame, const QSize& design);

// A design length, size or rectangle at a scale, each number rounded to the
// nearest pixel on its own.
int Scaled(int design, double scale);
QSize Scaled(const QSize& design, double scale);
QRect Scaled(const QRect& design, double scale);

// Remembers the fonts that root and the widgets below it set themselves.
// Call once, right after the form has been set up.
void RecordDesignFonts(QWidget* root);

// Gives each of those widgets its design font with the pixel size scaled
// (the design fonts themselves at scale 1); the others inherit.
void ScaleDesignFonts(QWidget* root, double scale);

}  // namespace quelbix
