// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The standard error box, and the guard that keeps an error raised in an
// event handler from reaching Qt: it shows the box and the program goes on.
#pragma once

#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace quelbix {

// The message with "." added when its last character's code is above '.'.
QString ErrorBoxText(const QString& message);

// Modal: critical icon, OK, captioned "Quelbiron".
void ShowErrorBox(QWidget* parent, const QString& message);

// Runs handler; an error leaving it is shown in the error box. Returns
// whether the handler completed.
template <typename Handler>
bool ReportErrors(QWidget* parent, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (const std::exception& error) {
    ShowErrorBox(parent, QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorBox(parent, QStringLiteral("Unexpected error"));
  }
  return false;
}

}  // namespace quelbix
