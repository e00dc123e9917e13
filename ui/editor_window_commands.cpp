// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The window's commands and the question that guards closing it.
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMessageBox>
#include <QSessionManager>
#include <QUrl>

#include "ui/editor_window.h"
#include "ui/error_box.h"
#include "ui/machine_settings.h"
#include "ui_editor_window.h"

namespace quelbix {

// The stored choice goes at once. The grid shows the default set even when
// the file cannot be removed; the error box then says so.
void EditorWindow::restoreDefaults() {
  model_.resetToDefaults();
  ReportErrors(this, [] { DeleteMachineSettings(); });
}

void EditorWindow::saveChanges() {
  ReportErrors(this, [this] { saveTable(); });
}

void EditorWindow::saveTable() {
  if (SaveMachineSettings(model_.table()) == SaveOutcome::kWritten) model_.markSaved();
}

void EditorWindow::openWebsite() { QDesktopServices::openUrl(QUrl(ui_->websiteLink->text())); }

bool EditorWindow::confirmClose() {
  if (!isVisible() || !model_.isModified()) return true;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Confirm"), QStringLiteral("Save Changes?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      saveTable();
      return true;
    case QMessageBox::Cancel:
      return false;
    default:
      // No, or a box that could not be shown: close without saving.
      return true;
  }
}

// A failed save on Yes shows the error box and keeps the window open.
void EditorWindow::closeEvent(QCloseEvent* event) {
  bool may_close = false;
  ReportErrors(this, [&] { may_close = confirmClose(); });
  event->setAccepted(may_close);
}

bool EditorWindow::confirmSessionEnd() {
  bool may_end = false;
  ReportErrors(this, [&] { may_end = confirmClose(); });
  return may_end;
}

void EditorWindow::commitSessionData(QSessionManager& manager) {
  if (!isVisible() || !model_.isModified() || !manager.allowsInteraction()) return;
  const bool may_end = confirmSessionEnd();
  manager.release();
  if (!may_end) manager.cancel();
}

}  // namespace quelbix
