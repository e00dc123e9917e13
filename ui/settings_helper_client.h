// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor's side of quelbix-settings-helper: one request handed to the
// helper through pkexec, which asks for administrator rights (polkit action
// example.vorantic.Quelbix.save-settings) before it starts the helper as root.
#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

#include "filter/char_table.h"

namespace quelbix {

// The helper route failed; what() says what happened, for the error box.
class AdministratorRightsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The installed helper: beside the editor's own executable.
QString SettingsHelperPath();

// The two requests the helper takes on its stdin.
QByteArray WriteRequest(const CharTable& table);
QByteArray DeleteRequest();

// Runs `pkexec helper_path` with request on its stdin and waits for it.
// action names what needs the rights in the error, e.g. "Saving". Throws
// AdministratorRightsError when pkexec is missing, authentication is
// cancelled or refused, or the helper fails.
void RunSettingsHelper(const QString& helper_path, const QByteArray& request, const QString& action);

}  // namespace quelbix
