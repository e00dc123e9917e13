/*
 * Shows the allowed set as a grid and lets mouse and keyboard change it. The set lives in model_:
 * a double click, Enter or Space ends in ToggleCurrentChar, which changes the model, and the
 * model's changed signal leads to RepaintGrid. DrawGrid1DrawCell reads each colour back from the
 * model, so the grid needs no copy of the set. Selection and mouse moves only update the Position
 * readout. The geometry recorded on construction is the base for the layout at each resize.
 */
#include "ui/main_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSessionManager>

#include "ui/anchoring.h"
#include "ui/position_readout.h"

namespace quelbix {

namespace {

const QColor kClGreen(0, 128, 0);
const QColor kClRed(255, 0, 0);

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  RecordDesignGeometry(this);
  connect(DrawGrid1, &TDrawGrid::mouseMove, this, &TfrmMain::DrawGrid1MouseMove);
  connect(&model_, &AllowedSetModel::changed, this, &TfrmMain::RepaintGrid);
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &TfrmMain::CommitDataRequest);
  DrawGrid1->setFocus();
}

void TfrmMain::RepaintGrid() { DrawGrid1->Repaint(); }

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ApplyAnchoring(this);
  FormResize();
}

void TfrmMain::FormResize() { Position->move(DrawGrid1->x(), Position->y()); }

void TfrmMain::showEvent(QShowEvent* event) {
  if (!shown_before_ && !event->spontaneous()) {
    shown_before_ = true;
    const QRect work_area = screen()->availableGeometry();
    // Centres within the work area, whose left and top need not be 0: at left 1920 and width 1600,
    // a window 600 wide goes to x 1920 + 500 = 2420.
    move(work_area.left() + (work_area.width() - width()) / 2,
         work_area.top() + (work_area.height() - height()) / 2);
  }
  QWidget::showEvent(event);
}

// Escape without Shift, Ctrl or Alt presses Close; the memos keep it.
void TfrmMain::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    btnClose->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfrmMain::DrawGrid1DrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  // Row 4, column 1 is value 65; ToggleCurrentChar must use the same formula.
  const int value = row * 16 + col;
  const QColor brush = model_.isAllowed(value) ? kClGreen : kClRed;
  canvas.fillRect(rect, brush);
  QString label;
  label += QLatin1Char(kHexDigits[row]);
  label += QLatin1Char(kHexDigits[col]);
  // The text is drawn with TextDontClip, so this clip keeps it out of neighbouring cells. It stays
  // set on return, so the caller must restore it before the next cell.
  canvas.setClipRect(rect, Qt::IntersectClip);
  canvas.setBackgroundMode(Qt::OpaqueMode);
  canvas.setBackground(brush);
  canvas.drawText(QRect(rect.left() + 3, rect.top() + 3, rect.width(), rect.height()),
                  Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
}

// The unnamed flag is left untouched, so this handler never refuses a selection.
void TfrmMain::DrawGrid1SelectCell(int col, int row, bool&) {
  Position->SetCaption(FormatPosition(row, col));
}

void TfrmMain::DrawGrid1MouseMove(int x, int y) {
  const QPoint cell = DrawGrid1->MouseToCell(x, y);
  // On no cell (the margin a fractional scale leaves, or outside while the
  // button is held) the readout keeps naming the last cell it showed.
  if (cell.x() < 0) return;
  // The cell holds the column in x and the row in y, while FormatPosition takes the row first.
  Position->SetCaption(FormatPosition(cell.y(), cell.x()));
}

void TfrmMain::DrawGrid1DblClick() { ToggleCurrentChar(); }

void TfrmMain::DrawGrid1KeyPress(QChar& key) {
  // 13 is carriage return and 32 is space.
  if (key.unicode() == 13 || key.unicode() == 32) ToggleCurrentChar();
}

void TfrmMain::ToggleCurrentChar() {
  // Uses the grid's current cell, not the one under the pointer that the readout may be naming.
  const int value = DrawGrid1->Row() * 16 + DrawGrid1->Col();
  model_.toggle(value);
}

}  // namespace quelbix
