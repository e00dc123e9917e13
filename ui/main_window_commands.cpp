// The window's commands and the question that guards closing it.
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMessageBox>
#include <QSessionManager>
#include <QUrl>

#include "filter/file_error.h"
#include "filter/settings_file.h"
#include "ui/error_box.h"
#include "ui/main_window.h"

namespace quelbix {

void TfrmMain::btnDefaultsClick() {
  // The stored choice goes at once. The grid shows the default set even when
  // the file cannot be removed; the error box then says so.
  model_.resetToDefaults();
  ReportErrors(this, [] { DeleteSettingsFile(); });
}

void TfrmMain::btnRevertClick() {
  model_.revert();
}

void TfrmMain::btnSaveClick() {
  ReportErrors(this, [this] { SaveTable(); });
}

void TfrmMain::SaveTable() {
  if (SaveSettings(model_.table()) == SaveOutcome::kWritten) model_.markSaved();
}

void TfrmMain::btnCloseClick() { close(); }

void TfrmMain::URLLabelClick() { QDesktopServices::openUrl(QUrl(URLLabel->text())); }

void TfrmMain::FormCloseQuery(bool& CanClose) {
  if (!isVisible() || !model_.isModified()) return;
  QMessageBox box(QMessageBox::Information, QStringLiteral("Confirm"), QStringLiteral("Save Changes?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      SaveTable();
      CanClose = true;
      break;
    case QMessageBox::No:
      CanClose = true;
      break;
    case QMessageBox::Cancel:
      CanClose = false;
      break;
    default:
      break;
  }
}

// A failed save on Yes shows the error box and keeps the window open.
void TfrmMain::closeEvent(QCloseEvent* event) {
  bool CanClose = true;
  if (!ReportErrors(this, [&] { FormCloseQuery(CanClose); })) CanClose = false;
  event->setAccepted(CanClose);
}

bool TfrmMain::SessionEndQuery() {
  bool CanClose = true;
  if (!ReportErrors(this, [&] { FormCloseQuery(CanClose); })) CanClose = false;
  return CanClose;
}

void TfrmMain::CommitDataRequest(QSessionManager& manager) {
  if (!isVisible() || !model_.isModified() || !manager.allowsInteraction()) return;
  const bool may_end = SessionEndQuery();
  manager.release();
  if (!may_end) manager.cancel();
}

}  // namespace quelbix
