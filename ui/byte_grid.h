// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The 16 x 16 grid of the byte values, one cell per value (row = high nibble,
// column = low nibble), green when the model allows the value and red when
// not. A press, a drag with the button held or the arrow, Home, End and page
// keys select a cell; a double-click, Space or Enter toggles the current one.
//
// Cell sizes and the coordinates it hands out are in device pixels, so the
// grid lines stay one device pixel wide at any scale factor. Assistive tools
// see it as a table of 256 cells (ui/byte_grid_accessible.h).
#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include "settings/char_table.h"

class QPainter;

namespace quelbix {

class AllowedSetModel;

class ByteGrid : public QFrame {
  Q_OBJECT
  Q_PROPERTY(int cellSize READ cellSize WRITE setCellSize)
  Q_PROPERTY(QColor gridLineColor READ gridLineColor WRITE setGridLineColor)

 public:
  static constexpr int kColumnCount = 16;
  static constexpr int kRowCount = 16;

  explicit ByteGrid(QWidget* parent = nullptr);

  // The grid shows the model's table and repaints when it changes.
  void setModel(AllowedSetModel* model);
  AllowedSetModel* model() const { return model_; }

  int currentColumn() const { return column_; }
  int currentRow() const { return row_; }
  static int valueAt(int column, int row) { return row * kColumnCount + column; }

  // Cell side in device-independent pixels at the design scale 1.
  int cellSize() const { return cell_size_; }
  void setCellSize(int size);
  // The window's own factor on its design (ui/design_scale.h): the cells
  // shrink with it, the grid lines stay one device pixel wide.
  double designScale() const { return design_scale_; }
  void setDesignScale(double scale);
  QColor gridLineColor() const { return grid_line_color_; }
  void setGridLineColor(const QColor& color);

  // Cell side in device pixels; never so large that the 16 cells and their
  // lines overrun the client area, which rounding could do at small scales.
  int deviceCellSize() const;
  // The client area (inside the border) in device pixels: where it starts in
  // the widget, and its size.
  QPoint clientOrigin() const;
  QSize clientSize() const;
  // Client coordinates of a widget point.
  QPoint clientPoint(const QPointF& widget_point) const;
  // A cell's rectangle in client coordinates, grid lines excluded.
  QRect cellRect(int column, int row) const;
  // The same in the widget's own (device-independent) coordinates.
  QRect cellWidgetRect(int column, int row) const;
  // (column, row) of the cell under a client point, or (-1, -1) on no cell.
  QPoint cellAt(int x, int y) const;

  // Makes (column, row) current; cellSelected comes first.
  void selectCell(int column, int row);

 public slots:
  // Flips the current cell's entry in the model.
  void toggleCurrentCell();

 signals:
  // A cell is selected (the current one again, too), just before it becomes
  // current.
  void cellSelected(int column, int row);
  // The pointer moved over a cell, also while the button is held.
  void cellHovered(int column, int row);

 protected:
  // Paints one cell after its default background; the pen holds the text
  // colour and the font is the grid's, scaled to device pixels.
  virtual void paintCell(QPainter& painter, int column, int row, const QRect& rect);

  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;

 private slots:
  void showModelChange();

 private:
  int pitch() const { return deviceCellSize() + 1; }
  bool showsFocus() const;
  void selectCellUnderPointer(const QPointF& widget_point);
  void paintCells(QPainter& painter);
  void paintFocusFrame(QPainter& painter);

  QPointer<AllowedSetModel> model_;
  // The table as last drawn, to tell assistive tools which cells changed.
  CharTable shown_{};
  int column_ = 0;
  int row_ = 0;
  int cell_size_ = 26;
  double design_scale_ = 1.0;
  QColor grid_line_color_{240, 240, 240};
};

}  // namespace quelbix
