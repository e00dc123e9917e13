// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A freshly loaded, shown and active editor window for each test.
#pragma once

#include <QApplication>
#include <QTest>
#include <memory>

#include "settings/settings_file.h"
#include "ui/byte_grid.h"
#include "ui/editor_window.h"

namespace quelbix::test {

inline std::unique_ptr<EditorWindow> OpenEditor() {
  auto window = std::make_unique<EditorWindow>();
  window->model().load(LoadSettings());
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
  return window;
}

template <typename T = QWidget>
T* Control(const QWidget* window, const char* name) {
  return window->findChild<T*>(QString::fromLatin1(name));
}

inline ByteGrid* Grid(const QWidget* window) { return Control<ByteGrid>(window, "byteGrid"); }

// Widget coordinates of a cell's middle.
inline QPoint CellPoint(const ByteGrid* grid, int col, int row) {
  const QPointF device = grid->cellRect(col, row).center() + grid->clientOrigin();
  return (device / grid->devicePixelRatioF()).toPoint();
}

// The pointer moving over a widget with no button held.
inline void MovePointer(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// Press, release, double-click, release: what a real double-click sends.
inline void DoubleClick(QWidget* widget, QPoint at) {
  QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(widget, &dbl);
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace quelbix::test
