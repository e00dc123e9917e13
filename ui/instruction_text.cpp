// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/instruction_text.h"

#include <QKeyEvent>
#include <QTextBlockFormat>
#include <QTextCursor>

namespace quelbix {

InstructionText::InstructionText(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setAcceptRichText(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QTextEdit::WidgetWidth);
  setTabChangesFocus(true);
  // Must follow setReadOnly, which sets the interaction flags itself and would drop selection by
  // keyboard.
  setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  // The viewport is the widget under the pointer, so the cursor and background are set there and
  // not on the text box.
  viewport()->setCursor(Qt::ArrowCursor);
  viewport()->setBackgroundRole(QPalette::Window);
  document()->setDocumentMargin(1);
  connect(this, &QTextEdit::textChanged, this, &InstructionText::centreLines);
}

void InstructionText::centreLines() {
  // Changing the block format emits textChanged again, which would call this slot without end.
  if (centring_) return;
  centring_ = true;
  QTextCursor cursor(document());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setAlignment(Qt::AlignHCenter);
  // Merging changes the alignment alone and keeps the blocks' other format properties.
  cursor.mergeBlockFormat(format);
  centring_ = false;
}

void InstructionText::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    // Whatever the modifiers, an accepted key does not go on to the parent window, whose own
    // handler may act on it.
    case Qt::Key_Enter: event->accept(); return;
    default: QTextEdit::keyPressEvent(event);
  }
}

}  // namespace quelbix
