// The editor window: the allowed-set grid with its readout, the legend, the
// instructions, and the Defaults / Revert / Save / Close commands.
#pragma once

#include <QWidget>

#include "ui/allowed_set_model.h"
#include "ui_main_window.h"

class QSessionManager;

namespace quelbix {

class TfrmMain : public QWidget, private Ui::TfrmMain {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);

  AllowedSetModel& model() { return model_; }

  // Flips the current cell's entry (anything but 1 becomes 1) and repaints.
  void ToggleCurrentChar();
  // Asks "Save Changes?" when the table has unsaved changes; may raise the
  // save's error, which leaves CanClose as it was.
  void FormCloseQuery(bool& CanClose);
  // The close query for the end of the desktop session: whether it may end.
  bool SessionEndQuery();
  void FormResize();
  // Redraws the grid from the table before returning.
  void RepaintGrid();

 public slots:
  void DrawGrid1DrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  void DrawGrid1SelectCell(int col, int row, bool& can_select);
  void DrawGrid1MouseMove(int x, int y);
  void DrawGrid1DblClick();
  void DrawGrid1KeyPress(QChar& key);
  void btnDefaultsClick();
  void btnRevertClick();
  void btnSaveClick();
  void btnCloseClick();
  void URLLabelClick();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CommitDataRequest(QSessionManager& manager);
  // Saves the table; it becomes the saved one unless the save deleted the file.
  void SaveTable();

  AllowedSetModel model_;

  bool shown_before_ = false;
};

}  // namespace quelbix
