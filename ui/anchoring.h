// Places a form's controls when its size changes, from two dynamic properties
// the form description gives them:
//   align   = "top" | "bottom" | "client": the child fills a strip of the
//             parent's contents (inside its frame) at the top or the bottom,
//             keeping its height, or all that the strips leave;
//   anchors = "top": the child keeps its distance from the parent's top and
//             its horizontal middle at the same fraction of the parent's width.
// Any other child keeps its place.
#pragma once

class QWidget;

namespace quelbix {

// Remembers the geometry of root and of every widget below it as designed.
// Call once, right after the form has been set up.
void RecordDesignGeometry(QWidget* root);

// Places the children of root, then those of each child, and so on down.
void ApplyAnchoring(QWidget* root);

// The new left of a top-anchored control: its design middle scaled from the
// parent's design width to its new width (rounded half away from zero), less
// half its width.
int TopAnchoredLeft(int design_left, int width, int parent_design_width, int parent_width);

}  // namespace quelbix
