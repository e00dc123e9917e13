// The label with the maker's web address: reports a left click, and sizes
// itself to its text when shown (a substitute font may be wider than the
// design one).
#pragma once

#include <QLabel>

namespace quelbix {

class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  bool event(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace quelbix
