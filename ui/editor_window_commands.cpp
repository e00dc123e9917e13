// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The window's commands and the question that guards closing it.
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QShortcut>
#include <QUrl>
#include <utility>

#include "ui/editor_window.h"
#include "ui/error_box.h"
#include "ui/machine_settings.h"
#include "ui/terminal_command.h"
#include "ui_editor_window.h"

namespace quelbix {

namespace {

// When saving as administrator is impossible here, the error box also gives
// the command that saves the same set from a terminal.
template <typename Save>
void OfferingTerminalCommand(const CharTable& table, Save&& save) {
  try {
    std::forward<Save>(save)();
  } catch (const AdministratorRightsError& error) {
    if (!error.rightsUnavailable()) throw;
    throw ErrorWithPostscript(error.what(), TerminalSaveAdvice(table));
  }
}

}  // namespace

// The stored choice goes at once. The grid shows the default set even when
// the file cannot be removed; the error box then says so.
void EditorWindow::restoreDefaults() {
  if (saving_) return;
  model_.resetToDefaults();
  ReportErrors(this,
               [this] { OfferingTerminalCommand(DefaultSet(), [this] { DeleteMachineSettings(whileSaving()); }); });
}

void EditorWindow::saveChanges() {
  if (saving_) return;
  ReportErrors(this, [this] { saveTable(); });
}

void EditorWindow::saveTable() {
  const CharTable table = model_.table();
  OfferingTerminalCommand(table, [&] {
    if (SaveMachineSettings(table, whileSaving()) == SaveOutcome::kWritten) model_.markSaved();
  });
}

HelperWaitNotice EditorWindow::whileSaving() {
  return [this](bool waiting) { showSaving(waiting); };
}

void EditorWindow::showSaving(bool saving) {
  saving_ = saving;
  model_.setLocked(saving);
  if (saving) {
    focus_before_saving_ = focusWidget();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
  // A disabled button hands its focus on; it gets it back afterwards.
  for (QPushButton* command : {ui_->defaultsButton, ui_->revertButton, ui_->saveButton, ui_->closeButton})
    command->setEnabled(!saving);
  save_shortcut_->setEnabled(!saving);
  if (!saving && focus_before_saving_) focus_before_saving_->setFocus();
}

void EditorWindow::openWebsite() { QDesktopServices::openUrl(QUrl(ui_->websiteLink->text())); }

bool EditorWindow::confirmClose() {
  if (!isVisible() || !model_.isModified()) return true;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Confirm"), QStringLiteral("Save Changes?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: saveTable(); return true;
    case QMessageBox::Cancel: return false;
    default:
      // No, or a box that could not be shown: close without saving.
      return true;
  }
}

// A failed save on Yes shows the error box and keeps the window open. While
// a save waits for the helper the window stays; the close query's own Yes
// returns only when its save has ended.
void EditorWindow::closeEvent(QCloseEvent* event) {
  if (saving_) {
    event->ignore();
    return;
  }
  bool may_close = false;
  ReportErrors(this, [&] { may_close = confirmClose(); });
  event->setAccepted(may_close);
}

bool EditorWindow::confirmSessionEnd() {
  if (saving_) return false;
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
