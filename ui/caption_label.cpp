/*
 * Draws a caption and measures it with the same cleaned text and flags, so the size matches what
 * is painted.
 */
#include "ui/caption_label.h"

#include <QPainter>

namespace quelbix {

TCaptionLabel::TCaptionLabel(QWidget* parent) : QWidget(parent) {}

QString TCaptionLabel::ShownText(const QString& caption) {
  // Without a NUL the index is -1, for which left() returns the whole string.
  QString text = caption.left(caption.indexOf(QChar(u'\0')));
  // Pairs go first; otherwise CR LF would become two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

void TCaptionLabel::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  resize(sizeHint());
  update();
}

QSize TCaptionLabel::sizeHint() const {
  const QString text = ShownText(caption_);
  if (text.isEmpty()) return {0, fontMetrics().height()};
  return fontMetrics().size(kDrawFlags, text);
}

void TCaptionLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), kDrawFlags, ShownText(caption_));
}

}  // namespace quelbix
