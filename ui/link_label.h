// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The label with the maker's web address: reports a left click, and sizes
// itself to its text when shown (a substitute font may be wider than the
// design one). Assistive tools see it as a link with a Press action.
#pragma once

#include <QLabel>

namespace quelbix {

class LinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit LinkLabel(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  bool event(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace quelbix
