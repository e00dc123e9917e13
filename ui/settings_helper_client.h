// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor's side of quelbix-settings-helper: one request handed to the
// helper through pkexec, which asks for administrator rights (polkit action
// example.vorantic.Quelbix.save-settings) before it starts the helper as root.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

#include "settings/char_table.h"

namespace quelbix {

// The helper route failed; what() says what happened, for the error box.
class AdministratorRightsError : public std::runtime_error {
 public:
  // unavailable: the rights cannot be had this way at all (pkexec is
  // missing or cannot start, or it did not grant them), unlike a dismissed
  // dialog or a failure of the helper itself.
  explicit AdministratorRightsError(const std::string& what, bool unavailable = false)
      : std::runtime_error(what), unavailable_(unavailable) {}

  bool rightsUnavailable() const { return unavailable_; }

 private:
  bool unavailable_;
};

// Called with true when the wait for pkexec begins and with false when it
// ends. The event loop runs meanwhile, so the caller keeps what is being
// saved from changing.
using HelperWaitNotice = std::function<void(bool waiting)>;

// The installed helper: beside the editor's own executable.
QString SettingsHelperPath();

// The two requests the helper takes on its stdin.
QByteArray WriteRequest(const CharTable& table);
QByteArray DeleteRequest();

// Runs `pkexec helper_path` with request on its stdin and returns when it has
// ended; the event loop goes on meanwhile (the polkit agent's dialog takes as
// long as the user does). action names what needs the rights in the error,
// e.g. "Saving". Throws AdministratorRightsError when pkexec is missing,
// its dialog is dismissed (126), the rights are not granted (127: no agent
// or authority to ask, or a failed authentication), or the helper fails.
void AskSettingsHelper(const QString& helper_path, const QByteArray& request, const QString& action,
                       const HelperWaitNotice& waiting = {});

}  // namespace quelbix
