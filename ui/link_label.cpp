// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/link_label.h"

#include <QAccessibleWidget>
#include <QMouseEvent>

namespace quelbix {

namespace {

class LinkLabelAccessible : public QAccessibleWidget {
 public:
  explicit LinkLabelAccessible(LinkLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

  QString text(QAccessible::Text t) const override {
    // The value of the link is the label's text, the address itself; other texts come from the
    // base class.
    if (t == QAccessible::Value) return static_cast<const LinkLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Emits the signal a mouse click does, so receivers need not tell the two apart.
    if (name == pressAction()) emit static_cast<LinkLabel*>(widget())->clicked();
  }
};

QAccessibleInterface* LinkLabelAccessibleFactory(const QString&, QObject* object) {
  if (auto* label = qobject_cast<LinkLabel*>(object)) return new LinkLabelAccessible(label);
  // Null tells Qt that this factory does not serve the object, and it goes on to others.
  return nullptr;
}

}  // namespace

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
  // The static's initialiser runs once, with the first label made, so further labels do not
  // install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(LinkLabelAccessibleFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

bool LinkLabel::event(QEvent* event) {
  const bool handled = QLabel::event(event);
  // Comes after the base class has handled the event, so the size is worked out with the new font.
  if (event->type() == QEvent::Show || event->type() == QEvent::FontChange) adjustSize();
  return handled;
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The label still gets the release when the pointer was dragged off it with the button held; the
  // rect test lets the user cancel a click that way.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace quelbix
