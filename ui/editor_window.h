// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor window: the allowed-set grid with its readout, the legend, the
// instructions, and the Defaults / Revert / Save / Close commands (Ctrl+S
// saves too). The title carries the modified mark while closing would ask
// to save. The commands and the close query live in
// editor_window_commands.cpp; ui/work_area_fit.h keeps the window on its
// screen's work area.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/allowed_set_model.h"
#include "ui/settings_helper_client.h"
#include "ui/work_area_fit.h"

class QSessionManager;
class QShortcut;

namespace quelbix {

namespace Ui {
class EditorWindow;
}

class EditorWindow : public QWidget {
  Q_OBJECT

 public:
  explicit EditorWindow(QWidget* parent = nullptr);
  ~EditorWindow() override;

  AllowedSetModel& model() { return model_; }

  // The close question for the end of the desktop session: whether it may end.
  bool confirmSessionEnd();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void showReadout(int column, int row);
  void restoreDefaults();
  void saveChanges();
  void openWebsite();
  void commitSessionData(QSessionManager& manager);

 private:
  void paintLegend();
  void placeReadoutUnderGrid();
  // Scales the fonts, the grid's cells and the placement of the controls.
  void applyDesignScale(double scale);
  // Asks "Save Changes?" when the table has unsaved changes and answers
  // whether the window may close; throws the save's error after Yes.
  bool confirmClose();
  // Saves the table; it becomes the saved one unless the save deleted the file.
  void saveTable();
  // While the settings helper is asked (the event loop runs on): the
  // commands are off, the cursor is busy and the set is locked; the grid
  // still paints. A close request meanwhile is refused.
  HelperWaitNotice whileSaving();
  void showSaving(bool saving);

  std::unique_ptr<Ui::EditorWindow> ui_;
  AllowedSetModel model_;
  WorkAreaFit* fit_ = nullptr;
  double design_scale_ = 1.0;
  QShortcut* save_shortcut_ = nullptr;
  bool shown_before_ = false;
  bool saving_ = false;
  QPointer<QWidget> focus_before_saving_;
};

}  // namespace quelbix
