// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/work_area_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "ui/design_scale.h"

namespace quelbix {

namespace {

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

QSize FrameOf(const QWindow* window) {
  const QMargins margins = window->frameMargins();
  return {margins.left() + margins.right(), margins.top() + margins.bottom()};
}

}  // namespace

WorkAreaFit::WorkAreaFit(QWidget* window, const QSize& design, std::function<void(double)> rescale)
    : QObject(window), window_(window), design_(design), rescale_(std::move(rescale)) {}

void WorkAreaFit::fitBeforeFirstShow() {
  QWindow* handle = window_->windowHandle();
  handle->installEventFilter(this);
  connect(handle, &QWindow::screenChanged, this, [this] { refit(Placement::kKeepInside); });
  refit(Placement::kCentre);
}

// The frame is known once the window is on the screen; the first placement
// is then made again with it.
bool WorkAreaFit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && !frame_known_ && window_->windowHandle()->isExposed()) {
    frame_known_ = true;
    QMetaObject::invokeMethod(
        this, [this] { refit(Placement::kCentre); }, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

QSize WorkAreaFit::frame() const { return frame_known_ ? FrameOf(window_->windowHandle()) : kDesignFrame; }

QRect WorkAreaFit::workArea() const {
  const QScreen* screen = window_->screen();
  return OnWayland() ? screen->geometry() : screen->availableGeometry();
}

// A maximised or full-screen window keeps the size and place it was given.
bool WorkAreaFit::mayPlace() const { return !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)); }

void WorkAreaFit::refit(Placement placement) {
  const QRect work_area = workArea();
  const QSize frame_size = frame();
  const double scale = FittingScale(work_area.size(), frame_size, design_);
  if (scale != scale_) applyScale(scale, work_area.size() - frame_size);
  if (mayPlace() && !OnWayland()) place(placement, work_area, frame_size);
}

// A window at its smallest size stays at its smallest size; a larger one
// grows or shrinks in proportion, within room where its smallest size allows.
void WorkAreaFit::applyScale(double scale, const QSize& room) {
  const QSize size = window_->size();
  const bool smallest = size == Scaled(design_, scale_);
  const double ratio = scale / scale_;
  scale_ = scale;
  rescale_(scale);
  const QSize smallest_size = Scaled(design_, scale);
  window_->setMinimumSize(smallest_size);
  if (!mayPlace()) return;
  window_->resize(smallest ? smallest_size : Scaled(size, ratio).boundedTo(room).expandedTo(smallest_size));
}

// Centring takes the frame as it is now, which is none before it is known.
void WorkAreaFit::place(Placement placement, const QRect& work_area, const QSize& frame_size) {
  const QSize outer = window_->frameGeometry().size();
  if (placement == Placement::kCentre) {
    const QSize needed = window_->size() + frame_size;
    const bool fits = needed.width() <= work_area.width() && needed.height() <= work_area.height();
    window_->move(fits ? work_area.topLeft() +
                             QPoint((work_area.width() - outer.width()) / 2, (work_area.height() - outer.height()) / 2)
                       : work_area.topLeft());
    return;
  }
  const QRect frame = window_->frameGeometry();
  const int x = std::max(work_area.left(), std::min(frame.left(), work_area.right() + 1 - outer.width()));
  const int y = std::max(work_area.top(), std::min(frame.top(), work_area.bottom() + 1 - outer.height()));
  if (QPoint(x, y) != frame.topLeft()) window_->move(x, y);
}

}  // namespace quelbix
