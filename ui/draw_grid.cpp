/*
 * Keeps one current cell in a fixed grid, moves it by keyboard or mouse, and paints the background
 * while listeners draw the contents. Moves from either input end in MoveCurrent, where a listener
 * can refuse them through selectCell. Positions are converted to device pixels relative to the
 * area inside the border, and painting and hit testing share the same cell pitch. Painting fills
 * the background and lines first, then emits drawCell for each cell, and puts the focus frame on
 * top.
 */
#include "ui/draw_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace quelbix {

namespace {

int ToDevice(qreal logical, qreal ratio) { return static_cast<int>(std::lround(logical * ratio)); }

}  // namespace

TDrawGrid::TDrawGrid(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, mouseMove would be emitted only while a button is held.
  setMouseTracking(true);
  setBackgroundRole(QPalette::Base);
}

void TDrawGrid::setDefaultCellSize(int size) {
  default_cell_size_ = size;
  update();
}

void TDrawGrid::setGridLineColor(const QColor& color) {
  grid_line_color_ = color;
  update();
}

// The default 26 at a ratio of 1.25 is 32.5 and becomes 33 device pixels.
int TDrawGrid::CellSize() const { return ToDevice(default_cell_size_, devicePixelRatioF()); }

QPoint TDrawGrid::ClientOrigin() const {
  const qreal ratio = devicePixelRatioF();
  return {ToDevice(contentsRect().left(), ratio), ToDevice(contentsRect().top(), ratio)};
}

QSize TDrawGrid::ClientSize() const {
  const qreal ratio = devicePixelRatioF();
  const QRect contents = contentsRect();
  // Both edges are rounded and then subtracted, so the area ends on the same pixel as the widget's
  // contents. Edges at 2 and 101 with a ratio of 1.25 become 3 and 126, a width of 123; scaling
  // the width of 99 would give 124.
  return {ToDevice(contents.right() + 1, ratio) - ClientOrigin().x(),
          ToDevice(contents.bottom() + 1, ratio) - ClientOrigin().y()};
}

QPoint TDrawGrid::ClientPoint(const QPointF& widget_point) const {
  const qreal ratio = devicePixelRatioF();
  // Rounding down keeps a point in the pixel that contains it, and a point just left of or above
  // the widget stays negative.
  return QPoint(static_cast<int>(std::floor(widget_point.x() * ratio)),
                static_cast<int>(std::floor(widget_point.y() * ratio))) -
         ClientOrigin();
}

QRect TDrawGrid::CellRect(int col, int row) const {
  return {col * Pitch(), row * Pitch(), CellSize(), CellSize()};
}

// The line right of and below a cell counts as part of it.
QPoint TDrawGrid::MouseToCell(int x, int y) const {
  const QSize client = ClientSize();
  if (x < 0 || y < 0 || x >= client.width() || y >= client.height()) return {-1, -1};
  // With a cell of 26 and a pitch of 27, x = 26 is the line of column 0 and x = 27 starts column
  // 1.
  const int col = x / Pitch();
  const int row = y / Pitch();
  // The client area may be larger than the cells, leaving an empty part at the right or bottom.
  if (col >= kColCount || row >= kRowCount) return {-1, -1};
  return {col, row};
}

bool TDrawGrid::MoveCurrent(int col, int row) {
  bool can_select = true;
  // The answer comes back through the reference, so listeners must be connected directly. During
  // the signal Col() and Row() still give the old cell. The range is not checked here; callers
  // pass cells inside the grid.
  emit selectCell(col, row, can_select);
  if (!can_select) return false;
  col_ = col;
  row_ = row;
  update();
  return true;
}

void TDrawGrid::Repaint() { repaint(); }

bool TDrawGrid::ShowsFocus() const { return hasFocus() && isActiveWindow(); }

void TDrawGrid::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  // From here on one unit is one device pixel.
  const qreal ratio = devicePixelRatioF();
  painter.scale(1 / ratio, 1 / ratio);
  // The translation follows the scaling because the origin is already in device pixels.
  painter.translate(ClientOrigin());
  painter.setClipRect(QRect(QPoint(0, 0), ClientSize()));
  PaintCells(painter);
}

void TDrawGrid::PaintCells(QPainter& painter) {
  const QSize client = ClientSize();
  painter.fillRect(QRect(QPoint(0, 0), client), palette().color(QPalette::Base));
  const int extent_x = kColCount * Pitch();
  const int extent_y = kRowCount * Pitch();
  for (int i = 0; i < kColCount; ++i)
    painter.fillRect(i * Pitch() + CellSize(), 0, 1, extent_y, grid_line_color_);
  for (int i = 0; i < kRowCount; ++i)
    painter.fillRect(0, i * Pitch() + CellSize(), extent_x, 1, grid_line_color_);

  QFont cell_font = font();
  // The painter's scaling cancels the device ratio, so the font has to be enlarged by hand to keep
  // its apparent size.
  cell_font.setPixelSize(ToDevice(QFontInfo(font()).pixelSize(), devicePixelRatioF()));
  const bool shows_focus = ShowsFocus();
  for (int row = 0; row < kRowCount; ++row) {
    for (int col = 0; col < kColCount; ++col) {
      const QRect rect = CellRect(col, row);
      // The current cell is highlighted only while the focus frame is not shown; the two marks
      // replace each other.
      const bool selected = col == col_ && row == row_ && !shows_focus;
      // Whatever a listener changes on the painter, such as pen, font or clip, is undone before
      // the next cell.
      painter.save();
      painter.setClipRect(rect, Qt::IntersectClip);
      painter.fillRect(rect, palette().color(selected ? QPalette::Highlight : QPalette::Base));
      painter.setFont(cell_font);
      painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
      painter.setBrush(Qt::NoBrush);
      emit drawCell(painter, col, row, rect);
      painter.restore();
    }
  }
  if (shows_focus) {
    // A dotted frame one pixel inside the current cell, inverting what is there.
    const QRect focus = CellRect(col_, row_).adjusted(1, 1, -1, -1);
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (int x = focus.left(); x <= focus.right(); x += 2) {
      painter.fillRect(x, focus.top(), 1, 1, Qt::black);
      painter.fillRect(x, focus.bottom(), 1, 1, Qt::black);
    }
    // Starting two below the top and stopping before the bottom leaves out pixels that the
    // horizontal runs may have inverted. Inverting a pixel twice would make it vanish from the
    // frame.
    for (int y = focus.top() + 2; y < focus.bottom(); y += 2) {
      painter.fillRect(focus.left(), y, 1, 1, Qt::black);
      painter.fillRect(focus.right(), y, 1, 1, Qt::black);
    }
    painter.restore();
  }
}

void TDrawGrid::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  int col = col_;
  int row = row_;
  switch (event->key()) {
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Home:
      col = 0;
      if (ctrl) row = 0;
      break;
    case Qt::Key_End:
      col = kColCount - 1;
      if (ctrl) row = kRowCount - 1;
      break;
    case Qt::Key_PageUp: row = 0; break;
    case Qt::Key_PageDown: row = kRowCount - 1; break;
    case Qt::Key_Escape:
      // The window's cancel button takes it.
      event->ignore();
      return;
    default: {
      const QString text = event->text();
      if (text.isEmpty()) {
        event->ignore();
        return;
      }
      // Listeners receive a reference to a loop copy, so changing the key has no effect here.
      for (QChar key : text) emit keyPress(key);
      return;
    }
  }
  // Arrows stop at the edges instead of wrapping, and a key that leads nowhere asks no listener.
  const bool inside = col >= 0 && col < kColCount && row >= 0 && row < kRowCount;
  if (inside && (col != col_ || row != row_)) MoveCurrent(col, row);
}

void TDrawGrid::SelectUnderPointer(const QPointF& widget_point) {
  const QPoint client = ClientPoint(widget_point);
  const QPoint cell = MouseToCell(client.x(), client.y());
  if (cell.x() >= 0) MoveCurrent(cell.x(), cell.y());
}

void TDrawGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mousePressEvent(event);
    return;
  }
  SelectUnderPointer(event->position());
}

void TDrawGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Qt delivers the second press as a double-click, so the cell is selected here too before
  // dblClick reaches a listener that may act on the current cell.
  SelectUnderPointer(event->position());
  emit dblClick();
}

// The press grabs the pointer, so moves keep coming while the button is held,
// also from outside the control.
void TDrawGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint client = ClientPoint(event->position());
  if (event->buttons().testFlag(Qt::LeftButton)) {
    const QPoint cell = MouseToCell(client.x(), client.y());
    // Dragging inside the current cell must not ask selectCell again for every movement.
    if (cell.x() >= 0 && (cell.x() != col_ || cell.y() != row_)) MoveCurrent(cell.x(), cell.y());
  }
  emit mouseMove(client.x(), client.y());
}

void TDrawGrid::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  update();
}

void TDrawGrid::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  update();
}

void TDrawGrid::changeEvent(QEvent* event) {
  // Window activation decides, together with the focus, whether the frame or the highlight is
  // shown.
  if (event->type() == QEvent::ActivationChange) update();
  QFrame::changeEvent(event);
}

}  // namespace quelbix
