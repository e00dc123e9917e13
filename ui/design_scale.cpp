// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/design_scale.h"

#include <QFont>
#include <QFontInfo>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace quelbix {

namespace {

constexpr const char* kDesignFont = "designFont";

// Root is taken even if it has set no font. Below it, separate windows and widgets that merely
// inherit their font are left out.
QList<QWidget*> WithOwnFonts(QWidget* root) {
  QList<QWidget*> widgets{root};
  for (QWidget* widget : root->findChildren<QWidget*>())
    if (!widget->isWindow() && widget->testAttribute(Qt::WA_SetFont)) widgets.append(widget);
  return widgets;
}

}  // namespace

double FittingScale(const QSize& work_area, const QSize& frame, const QSize& design) {
  const double by_height = double(work_area.height() - frame.height()) / design.height();
  const double by_width = double(work_area.width() - frame.width()) / design.width();
  // A work area of 1024 x 600 with a 16 x 38 frame and an 800 x 700 design gives 562 / 700, about
  // 0.80, by height and 1.26 by width, so 0.80 wins.
  return std::max(kSmallestDesignScale, std::min({1.0, by_height, by_width}));
}

int Scaled(int design, double scale) { return static_cast<int>(std::lround(design * scale)); }

QSize Scaled(const QSize& design, double scale) {
  return {Scaled(design.width(), scale), Scaled(design.height(), scale)};
}

QRect Scaled(const QRect& design, double scale) {
  return {Scaled(design.left(), scale), Scaled(design.top(), scale), Scaled(design.width(), scale),
          Scaled(design.height(), scale)};
}

void RecordDesignFonts(QWidget* root) {
  for (QWidget* widget : WithOwnFonts(root)) widget->setProperty(kDesignFont, widget->font());
}

void ScaleDesignFonts(QWidget* root, double scale) {
  for (QWidget* widget : WithOwnFonts(root)) {
    const QVariant design = widget->property(kDesignFont);
    // A widget that got its own font after the recording has no design font and keeps what it has.
    if (!design.isValid()) continue;
    QFont font = design.value<QFont>();
    // Starting from the recorded font keeps repeated scaling from adding up. QFontInfo gives a
    // pixel size even for fonts set in points, and the minimum of 1 keeps the size valid for Qt.
    if (scale != 1.0) font.setPixelSize(std::max(1, Scaled(QFontInfo(font).pixelSize(), scale)));
    widget->setFont(font);
  }
}

}  // namespace quelbix
