// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The standard error box, and the guard that keeps an error raised in an
// event handler from reaching Qt: it shows the box and the program goes on.
#pragma once

#include <QString>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

class QWidget;

namespace quelbix {

// An error whose box adds a text of its own below the message (such as a
// command that does the job another way); the box's text can then be
// selected and copied.
class ErrorWithPostscript : public std::runtime_error {
 public:
  ErrorWithPostscript(const std::string& message, QString postscript)
      : std::runtime_error(message), postscript_(std::move(postscript)) {}

  const QString& postscript() const { return postscript_; }

 private:
  QString postscript_;
};

// The message with "." added when its last character's code is above '.',
// then the postscript, if any, after an empty line.
QString ErrorBoxText(const QString& message, const QString& postscript = {});

// Modal: critical icon, OK, captioned "Quelbiron"; with a postscript the
// text is selectable.
void ShowErrorBox(QWidget* parent, const QString& message, const QString& postscript = {});

// Runs handler; an error leaving it is shown in the error box. Returns
// whether the handler completed.
template <typename Handler>
bool ReportErrors(QWidget* parent, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (const ErrorWithPostscript& error) {
    ShowErrorBox(parent, QString::fromUtf8(error.what()), error.postscript());
  } catch (const std::exception& error) {
    ShowErrorBox(parent, QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorBox(parent, QStringLiteral("Unexpected error"));
  }
  return false;
}

}  // namespace quelbix
