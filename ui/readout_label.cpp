// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/readout_label.h"

#include <QEvent>
#include <QPainter>

namespace quelbix {

ReadoutLabel::ReadoutLabel(QWidget* parent) : QWidget(parent) {}

QString ReadoutLabel::shownText(const QString& text) {
  // Text ends at the first NUL. Without one indexOf gives -1, for which left() returns the whole
  // string.
  QString shown = text.left(text.indexOf(QChar(u'\0')));
  // Pairs go first; otherwise "\r\n" would turn into two line breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

void ReadoutLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  resize(sizeHint());
  update();
}

QSize ReadoutLabel::sizeHint() const {
  const QString shown = shownText(text_);
  // Empty text keeps one line's height at zero width.
  if (shown.isEmpty()) return {0, fontMetrics().height()};
  return fontMetrics().size(kDrawFlags, shown);
}

void ReadoutLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) resize(sizeHint());
}

void ReadoutLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  // Uses the flags and converted text that sizeHint measured, so the drawing fits the widget's
  // size.
  painter.drawText(rect(), kDrawFlags, shownText(text_));
}

}  // namespace quelbix
