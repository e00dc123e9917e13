// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/byte_grid.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/allowed_set_model.h"
#include "ui/byte_grid_accessible.h"
#include "ui/cell_colours.h"
#include "ui/cell_readout.h"

namespace quelbix {

namespace {

// Draws the cells and handles input in whole device pixels, with painting and hit testing both
// built on the same pitch, so a click lands on the cell drawn there. Pointer and navigation keys
// end in selectCell, which moves the current cell. Toggles go to the model instead, and its
// changed() signal comes back to showModelChange, which repaints and announces the cells that
// flipped. For that comparison the grid keeps a copy of the table it showed last.
int ToDevice(qreal logical, qreal ratio) { return static_cast<int>(std::lround(logical * ratio)); }

void InstallAccessibleFactoryOnce() {
  // The static's initialiser runs once per process, so later grids do not install the factory
  // again.
  static const bool installed = [] {
    QAccessible::installFactory(ByteGridAccessibleFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace

ByteGrid::ByteGrid(QWidget* parent) : QFrame(parent) {
  InstallAccessibleFactoryOnce();
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends moves only while a button is held, and cellHovered would miss plain
  // hovering.
  setMouseTracking(true);
  setBackgroundRole(QPalette::Base);
}

void ByteGrid::setModel(AllowedSetModel* model) {
  // A model left connected would go on triggering showModelChange after the grid has moved to
  // another table.
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (model_) connect(model_, &AllowedSetModel::changed, this, &ByteGrid::showModelChange);
  // Starting from the new model's table keeps its first change from announcing cells that merely
  // differed between the two models.
  shown_ = model_ ? model_->table() : CharTable{};
  update();
}

void ByteGrid::setCellSize(int size) {
  // Cell geometry is worked out afresh on each call, so a new size needs nothing more than a
  // repaint.
  cell_size_ = size;
  update();
}

void ByteGrid::setDesignScale(double scale) {
  design_scale_ = scale;
  update();
}

void ByteGrid::setGridLineColor(const QColor& color) {
  grid_line_color_ = color;
  update();
}

int ByteGrid::deviceCellSize() const {
  const int scaled = ToDevice(cell_size_ * design_scale_, devicePixelRatioF());
  const QSize client = clientSize();
  // The line after the last cell may fall outside the client area, hence the + 1: a side of 431
  // pixels gives 432 / 16 - 1 = 26.
  const int fitting = std::min(client.width() + 1, client.height() + 1) / kColumnCount - 1;
  // A side of at least 1 keeps pitch() at 2 or more, so cellAt can divide by it even in a tiny
  // widget.
  return std::max(1, std::min(scaled, fitting));
}

QPoint ByteGrid::clientOrigin() const {
  const qreal ratio = devicePixelRatioF();
  return {ToDevice(contentsRect().left(), ratio), ToDevice(contentsRect().top(), ratio)};
}

QSize ByteGrid::clientSize() const {
  const qreal ratio = devicePixelRatioF();
  const QRect contents = contentsRect();
  // Rounds both edges and subtracts, so that the size agrees with the origin. At ratio 1.5,
  // contents from 1 to 4 give edges 2 and 6 and a width of 4, where rounding 4.5 alone would give
  // 5.
  return {ToDevice(contents.right() + 1, ratio) - clientOrigin().x(),
          ToDevice(contents.bottom() + 1, ratio) - clientOrigin().y()};
}

QPoint ByteGrid::clientPoint(const QPointF& widget_point) const {
  const qreal ratio = devicePixelRatioF();
  // Rounding down keeps points outside the widget negative: -0.5 becomes -1, where a plain cast
  // would give 0.
  return QPoint(static_cast<int>(std::floor(widget_point.x() * ratio)),
                static_cast<int>(std::floor(widget_point.y() * ratio))) -
         clientOrigin();
}

QRect ByteGrid::cellRect(int column, int row) const {
  return {column * pitch(), row * pitch(), deviceCellSize(), deviceCellSize()};
}

QRect ByteGrid::cellWidgetRect(int column, int row) const {
  const QRectF device = cellRect(column, row).translated(clientOrigin());
  const qreal ratio = devicePixelRatioF();
  // Rounds outwards, so the result covers the whole cell at fractional ratios, and neighbouring
  // rectangles may overlap.
  return QRectF(device.topLeft() / ratio, device.size() / ratio).toAlignedRect();
}

// The line right of and below a cell counts as part of it.
QPoint ByteGrid::cellAt(int x, int y) const {
  const QSize client = clientSize();
  // Negative points must go before the division, which truncates towards zero: -5 / 27 would land
  // in column 0.
  if (x < 0 || y < 0 || x >= client.width() || y >= client.height()) return {-1, -1};
  const int column = x / pitch();
  const int row = y / pitch();
  if (column >= kColumnCount || row >= kRowCount) return {-1, -1};
  return {column, row};
}

void ByteGrid::selectCell(int column, int row) {
  // A directly connected slot can still read the cell being left from currentColumn() and
  // currentRow().
  emit cellSelected(column, row);
  column_ = column;
  row_ = row;
  update();
  NotifyCurrentCell(this);
}

void ByteGrid::toggleCurrentCell() {
  // A locked model ignores the toggle and emits nothing, so the grid is not redrawn either.
  if (model_) model_->toggle(valueAt(column_, row_));
}

// A toggle is drawn before the command that made it returns.
void ByteGrid::showModelChange() {
  repaint();
  const CharTable& table = model_->table();
  for (int value = 0; value < kColumnCount * kRowCount; ++value) {
    const auto index = static_cast<std::size_t>(value);
    // Compares allowed against not allowed, so an entry going from 2 to 1 is not announced. One
    // load or revert can flip many cells.
    if ((table[index] != 0) != (shown_[index] != 0)) NotifyCellToggled(this, value);
  }
  shown_ = table;
}

bool ByteGrid::showsFocus() const { return hasFocus() && isActiveWindow(); }

void ByteGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  // From here on one unit is one device pixel.
  const qreal ratio = devicePixelRatioF();
  // Scaling comes before the translation so that the origin counts in device pixels; the other way
  // round it would be multiplied by the ratio.
  painter.scale(1 / ratio, 1 / ratio);
  painter.translate(clientOrigin());
  painter.setClipRect(QRect(QPoint(0, 0), clientSize()));
  paintCells(painter);
  if (showsFocus()) paintFocusFrame(painter);
}

void ByteGrid::paintCells(QPainter& painter) {
  painter.fillRect(QRect(QPoint(0, 0), clientSize()), palette().color(QPalette::Base));
  const int extent_x = kColumnCount * pitch();
  const int extent_y = kRowCount * pitch();
  // With cells of 26 the lines lie at 26, 53 and so on; the last, at 431, is clipped away in a
  // client area 431 wide.
  for (int i = 0; i < kColumnCount; ++i)
    painter.fillRect(i * pitch() + deviceCellSize(), 0, 1, extent_y, grid_line_color_);
  for (int i = 0; i < kRowCount; ++i)
    painter.fillRect(0, i * pitch() + deviceCellSize(), extent_x, 1, grid_line_color_);

  QFont cell_font = font();
  // The painter's scaling cancels the ratio, so the font has to carry it: 13 pixels at ratio 2
  // become 26. QFontInfo gives a pixel size even for a font set in points.
  cell_font.setPixelSize(ToDevice(QFontInfo(font()).pixelSize(), devicePixelRatioF()));
  // Without the focus the current cell is marked by the selection colours.
  const bool shows_focus = showsFocus();
  for (int row = 0; row < kRowCount; ++row) {
    for (int column = 0; column < kColumnCount; ++column) {
      const QRect rect = cellRect(column, row);
      const bool selected = column == column_ && row == row_ && !shows_focus;
      // Each cell starts from the same painter state, whatever a paintCell override leaves behind,
      // and the clip keeps its text off the neighbours.
      painter.save();
      painter.setClipRect(rect, Qt::IntersectClip);
      painter.fillRect(rect, palette().color(selected ? QPalette::Highlight : QPalette::Base));
      painter.setFont(cell_font);
      painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
      painter.setBrush(Qt::NoBrush);
      paintCell(painter, column, row, rect);
      painter.restore();
    }
  }
}

// A dotted frame one pixel inside the current cell, inverting what is there.
void ByteGrid::paintFocusFrame(QPainter& painter) {
  const QRect focus = cellRect(column_, row_).adjusted(1, 1, -1, -1);
  painter.save();
  // This operation ignores the source colour: black only names the pixels to invert.
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  for (int x = focus.left(); x <= focus.right(); x += 2) {
    painter.fillRect(x, focus.top(), 1, 1, Qt::black);
    painter.fillRect(x, focus.bottom(), 1, 1, Qt::black);
  }
  // The top and bottom rows are left out because the first loop has drawn them, and inverting a
  // corner twice would erase its dot.
  for (int y = focus.top() + 2; y < focus.bottom(); y += 2) {
    painter.fillRect(focus.left(), y, 1, 1, Qt::black);
    painter.fillRect(focus.right(), y, 1, 1, Qt::black);
  }
  painter.restore();
}

// The cell in its colour, its two hex digits at +3, +3 on an opaque
// background of the same colour.
void ByteGrid::paintCell(QPainter& painter, int column, int row, const QRect& rect) {
  const QColor colour = CellColour(model_ && model_->isAllowed(valueAt(column, row)));
  painter.fillRect(rect, colour);
  QString label;
  // The row gives the high digit: row 4, column 1 reads 41.
  label += QLatin1Char(kHexDigits[row]);
  label += QLatin1Char(kHexDigits[column]);
  painter.setBackgroundMode(Qt::OpaqueMode);
  painter.setBackground(colour);
  painter.drawText(QRect(rect.left() + 3, rect.top() + 3, rect.width(), rect.height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
}

void ByteGrid::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  int column = column_;
  int row = row_;
  switch (event->key()) {
    case Qt::Key_Left: --column; break;
    case Qt::Key_Right: ++column; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Home:
      column = 0;
      if (ctrl) row = 0;
      break;
    case Qt::Key_End:
      column = kColumnCount - 1;
      if (ctrl) row = kRowCount - 1;
      break;
    case Qt::Key_PageUp: row = 0; break;
    case Qt::Key_PageDown: row = kRowCount - 1; break;
    case Qt::Key_Escape:
      // The window's cancel button takes it.
      event->ignore();
      return;
    default: {
      // The typed character counts, not the key: whatever types CR or a
      // blank toggles; other characters are taken and do nothing.
      const QString text = event->text();
      // A key that types nothing, such as Shift alone, is passed on to the parent widget.
      if (text.isEmpty()) {
        event->ignore();
        return;
      }
      for (QChar typed : text)
        if (typed.unicode() == 13 || typed.unicode() == 32) toggleCurrentCell();
      return;
    }
  }
  // Steps over the edge are dropped, not wrapped: Left in column 0 gives -1 and the current cell
  // stays. Home in column 0 changes nothing either, so no cellSelected goes out.
  const bool inside = column >= 0 && column < kColumnCount && row >= 0 && row < kRowCount;
  if (inside && (column != column_ || row != row_)) selectCell(column, row);
}

void ByteGrid::selectCellUnderPointer(const QPointF& widget_point) {
  const QPoint client = clientPoint(widget_point);
  const QPoint cell = cellAt(client.x(), client.y());
  if (cell.x() >= 0) selectCell(cell.x(), cell.y());
}

void ByteGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mousePressEvent(event);
    return;
  }
  selectCellUnderPointer(event->position());
}

// The first press has made the cell current; off the cells the current cell
// is toggled all the same.
void ByteGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  selectCellUnderPointer(event->position());
  toggleCurrentCell();
}

// The press grabs the pointer, so moves keep coming while the button is held,
// also from outside the control.
void ByteGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint client = clientPoint(event->position());
  const QPoint cell = cellAt(client.x(), client.y());
  if (cell.x() < 0) return;
  // Only a change of cell selects, so a drag within one cell does not repeat cellSelected, while
  // cellHovered still follows each move.
  if (event->buttons().testFlag(Qt::LeftButton) && (cell.x() != column_ || cell.y() != row_))
    selectCell(cell.x(), cell.y());
  emit cellHovered(cell.x(), cell.y());
}

void ByteGrid::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  update();
  NotifyCurrentCell(this);
}

void ByteGrid::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  update();
}

void ByteGrid::changeEvent(QEvent* event) {
  // showsFocus() also depends on the window being active, so activation switches between the
  // dotted frame and the selection colours.
  if (event->type() == QEvent::ActivationChange) update();
  QFrame::changeEvent(event);
}

}  // namespace quelbix
