// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// A read-only text box for the window's fixed instructions: centred lines on
// the window's background, an arrow pointer, no scroll bars. It keeps Escape
// and Enter to itself, so they press no button while it has the focus.
#pragma once

#include <QTextEdit>

namespace quelbix {

class InstructionText : public QTextEdit {
  Q_OBJECT

 public:
  explicit InstructionText(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private slots:
  void centreLines();

 private:
  bool centring_ = false;
};

}  // namespace quelbix
