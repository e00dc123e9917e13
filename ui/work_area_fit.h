// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Keeps a top-level window's design within the work area of its screen
// (ui/design_scale.h): before the first show, once its frame is known (its
// first exposure) and whenever it moves to another screen, the design scale
// is worked out anew; a new scale rescales the contents, the smallest size
// and the window. The window is centred on the work area when first shown,
// or placed at its top-left when it does not fit even at the smallest
// scale; after a move to another screen it is only pulled inside its work
// area. Wayland tells a client no work area and lets it place no window:
// there the screen's whole size counts and the compositor places it.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <functional>

class QScreen;
class QWidget;

namespace quelbix {

class WorkAreaFit : public QObject {
  Q_OBJECT

 public:
  // rescale applies a scale to the window's contents: fonts, placement, cells.
  WorkAreaFit(QWidget* window, const QSize& design, std::function<void(double)> rescale);

  double scale() const { return scale_; }

  // From the window's first show event: it has its platform window then.
  void fitBeforeFirstShow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Placement { kCentre, kKeepInside };

  void refit(Placement placement);
  void applyScale(double scale, const QSize& room);
  void place(Placement placement, const QRect& work_area, const QSize& frame);
  QSize frame() const;
  QRect workArea() const;
  bool mayPlace() const;

  QWidget* window_;
  QSize design_;
  std::function<void(double)> rescale_;
  double scale_ = 1.0;
  bool frame_known_ = false;
};

}  // namespace quelbix
