// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Places a form's controls when its size changes, from two dynamic properties
// the form description gives them:
//   align   = "top" | "bottom" | "client": the child fills a strip of the
//             parent's contents (inside its frame) at the top or the bottom,
//             keeping its height, or all that the strips leave;
//   anchors = "top": the child keeps its distance from the parent's top and
//             its horizontal middle at the same fraction of the parent's width;
//   anchors = "left top": the child keeps its design place (and its own size
//             when its property sizedToText is true, else the design size).
// Any other child keeps its place.
//
// At a design scale other than 1 (ui/design_scale.h) every design position,
// size and height above is the scaled one.
//
// Why not Qt layouts: the editor's form is a fixed design of pixel positions
// that must hold exactly at the design size and move by these two rules when
// the window grows. A top-anchored control keeps its own size and its middle
// at a fixed fraction of the width, and controls never push one another, so
// the grid, the legend and the buttons spread in proportion while the labels
// at the left stay put and the bottom strip follows the window's lower edge.
// Box and grid layouts distribute space by size hints, stretch factors and
// spacing instead, and would move the controls away from the design
// positions; the placement is simple enough to write down here.
#pragma once

class QWidget;

namespace quelbix {

// Remembers the geometry of root and of every widget below it as designed.
// Call once, right after the form has been set up.
void RecordDesignGeometry(QWidget* root);

// Places the children of root, then those of each child, and so on down,
// for the design at scale.
void ApplyAnchoring(QWidget* root, double scale = 1.0);

// The new left of a top-anchored control: its design middle scaled from the
// parent's design width to its new width (rounded half away from zero), less
// half its width.
int TopAnchoredLeft(int design_left, int width, int parent_design_width, int parent_width);

}  // namespace quelbix
