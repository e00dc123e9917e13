// A grid of equal cells that its owner paints, in the manner of a classic
// draw grid: the owner draws each cell after the default background, is told
// before the current cell moves, and gets double-clicks, typed characters and
// pointer movement. Cell sizes and all coordinates handed out are in device
// pixels, so grid lines stay one device pixel at any scale factor.
#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>

class QPainter;

namespace quelbix {

class TDrawGrid : public QFrame {
  Q_OBJECT
  Q_PROPERTY(int defaultCellSize READ DefaultCellSize WRITE setDefaultCellSize)
  Q_PROPERTY(QColor gridLineColor READ GridLineColor WRITE setGridLineColor)

 public:
  static constexpr int kColCount = 16;
  static constexpr int kRowCount = 16;

  explicit TDrawGrid(QWidget* parent = nullptr);

  int Col() const { return col_; }
  int Row() const { return row_; }

  // Cell size in device-independent pixels (scaled like the rest of the window).
  int DefaultCellSize() const { return default_cell_size_; }
  void setDefaultCellSize(int size);
  QColor GridLineColor() const { return grid_line_color_; }
  void setGridLineColor(const QColor& color);

  // Cell side in device pixels.
  int CellSize() const;
  // The client area (inside the border) in device pixels: where it starts in
  // the widget, and its size.
  QPoint ClientOrigin() const;
  QSize ClientSize() const;
  // Client coordinates of a widget point.
  QPoint ClientPoint(const QPointF& widget_point) const;
  // A cell's rectangle in client coordinates, grid lines excluded.
  QRect CellRect(int col, int row) const;
  // (col, row) of the cell under a client point, or (-1, -1) on no cell.
  QPoint MouseToCell(int x, int y) const;

  // Makes (col, row) current, asking selectCell first. Returns whether it moved.
  bool MoveCurrent(int col, int row);
  // Invalidates the whole control and paints it before returning.
  void Repaint();

 signals:
  // The default background is painted and the pen holds the font colour.
  void drawCell(QPainter& canvas, int col, int row, const QRect& rect);
  // Before (col, row) becomes current; clearing can_select stops the move.
  void selectCell(int col, int row, bool& can_select);
  void dblClick();
  void keyPress(QChar& key);
  // Client coordinates, device pixels.
  void mouseMove(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int Pitch() const { return CellSize() + 1; }
  bool ShowsFocus() const;
  void SelectUnderPointer(const QPointF& widget_point);
  void PaintCells(QPainter& painter);

  int col_ = 0;
  int row_ = 0;
  int default_cell_size_ = 26;
  QColor grid_line_color_{240, 240, 240};
};

}  // namespace quelbix
