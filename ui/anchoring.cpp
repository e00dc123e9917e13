// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/anchoring.h"

#include <QFrame>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include "ui/design_scale.h"

namespace quelbix {

namespace {

// Lays out a widget tree from geometries stored as a dynamic property on each widget.
// RecordDesignGeometry has to run first, since a widget without the record falls back to its
// present geometry, unscaled. ApplyAnchoring then places one level and descends, parents before
// children, because a child's layout reads the size its parent has just been given.
constexpr const char* kDesignGeometry = "designGeometry";

QRect DesignGeometry(const QWidget* widget, double scale) {
  const QVariant design = widget->property(kDesignGeometry);
  return design.isValid() ? Scaled(design.toRect(), scale) : widget->geometry();
}

QRect ContentsOf(const QWidget* parent) {
  if (const auto* frame = qobject_cast<const QFrame*>(parent)) return frame->contentsRect();
  return parent->rect();
}

void PlaceChildren(QWidget* parent, double scale) {
  const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  QRect free = ContentsOf(parent);
  // Both strip passes finish before the client child is placed, so it gets the remainder whatever
  // the child order. Of two strips on one side, the earlier child lies nearer the edge.
  for (const char* side : {"top", "bottom"}) {
    for (QWidget* child : children) {
      if (child->isWindow() || child->property("align").toString() != QLatin1String(side)) continue;
      const int height = DesignGeometry(child, scale).height();
      if (side[0] == 't') {
        child->setGeometry(free.left(), free.top(), free.width(), height);
        free.setTop(free.top() + height);
      } else {
        // QRect::bottom() is the last row inside, hence the + 1: with rows 0 to 99 free and a
        // height of 20, the strip starts at 80 and row 79 becomes the last free one.
        child->setGeometry(free.left(), free.bottom() + 1 - height, free.width(), height);
        free.setBottom(free.bottom() - height);
      }
    }
  }
  const int parent_design_width = DesignGeometry(parent, scale).width();
  for (QWidget* child : children) {
    if (child->isWindow()) continue;
    const QString align = child->property("align").toString();
    const QRect design = DesignGeometry(child, scale);
    if (align == QLatin1String("client")) {
      child->setGeometry(free);
      continue;
    }
    if (!align.isEmpty()) continue;
    const QString anchors = child->property("anchors").toString();
    if (anchors == QLatin1String("top")) {
      child->setGeometry(TopAnchoredLeft(design.left(), design.width(), parent_design_width, parent->width()),
                         design.top(), design.width(), design.height());
    } else if (anchors == QLatin1String("left top")) {
      if (child->property("sizedToText").toBool())
        child->move(design.topLeft());
      else
        child->setGeometry(design);
    }
  }
}

}  // namespace

int TopAnchoredLeft(int design_left, int width, int parent_design_width, int parent_width) {
  const long long middle = design_left + width / 2;
  // Adding half the divisor rounds to nearest: left 100 and width 51 in a parent going from 400 to
  // 600 give middle 125, then 187.5 rounded to 188, and a left of 163.
  const long long scaled = (2 * middle * parent_width + parent_design_width) / (2LL * parent_design_width);
  return static_cast<int>(scaled) - width / 2;
}

void RecordDesignGeometry(QWidget* root) {
  root->setProperty(kDesignGeometry, QRect(QPoint(0, 0), root->size()));
  for (QWidget* widget : root->findChildren<QWidget*>())
    if (!widget->isWindow()) widget->setProperty(kDesignGeometry, widget->geometry());
}

void ApplyAnchoring(QWidget* root, double scale) {
  PlaceChildren(root, scale);
  for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && !child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
      ApplyAnchoring(child, scale);
}

}  // namespace quelbix
