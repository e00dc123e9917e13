// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/error_box.h"

#include <QMessageBox>

namespace quelbix {

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowErrorBox(QWidget* parent, const QString& message) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Quelbiron"), ErrorBoxText(message),
                  QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace quelbix
