#include "ui/link_label.h"

#include <QMouseEvent>

namespace quelbix {

bool LinkLabel::event(QEvent* event) {
  const bool handled = QLabel::event(event);
  if (event->type() == QEvent::Show || event->type() == QEvent::FontChange) adjustSize();
  return handled;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace quelbix
