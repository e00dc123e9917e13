// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/terminal_command.h"

#include "settings/byte_list.h"

namespace quelbix {

QString TerminalSaveCommand(const CharTable& table) {
  // Tested before any list is built, so the built-in set never comes out as --set.
  if (IsDefaultSet(table)) return QStringLiteral("sudo quelbix --defaults");
  const std::string list = FormatByteList(table);
  // An empty list would leave --set without its argument, so the word none fills its place.
  return QStringLiteral("sudo quelbix --set ") + (list.empty() ? QStringLiteral("none") : QString::fromStdString(list));
}

QString TerminalSaveAdvice(const CharTable& table) {
  return QStringLiteral("To save the same set from a terminal, run:\n") + TerminalSaveCommand(table);
}

}  // namespace quelbix
