// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/error_box.h"

#include <QMessageBox>

namespace quelbix {

QString ErrorBoxText(const QString& message, const QString& postscript) {
  QString text = message;
  // Compares character codes: "Save failed" ends in 'd' (100), above '.' (46), and gets a full
  // stop; "Done!" ends in '!' (33) and stays as it is.
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) text += QLatin1Char('.');
  if (!postscript.isEmpty()) text += QStringLiteral("\n\n") + postscript;
  return text;
}

void ShowErrorBox(QWidget* parent, const QString& message, const QString& postscript) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Quelbiron"), ErrorBoxText(message, postscript),
                  QMessageBox::Ok, parent);
  if (!postscript.isEmpty()) {
    // Without this Qt may take text with tags for rich text and not show a command literally.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
  box.exec();
}

}  // namespace quelbix
