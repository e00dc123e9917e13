// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/byte_grid_accessible.h"

#include <QAccessibleWidget>
#include <array>

#include "ui/allowed_set_model.h"
#include "ui/byte_grid.h"
#include "ui/cell_readout.h"

namespace quelbix {

namespace {

// Also the size of the id array and the child count, since a cell's value serves as its child
// index.
constexpr int kCellCount = ByteGrid::kColumnCount * ByteGrid::kRowCount;

// A grid without a model counts as allowing nothing, so its cells read as not allowed.
bool IsAllowed(const ByteGrid* grid, int value) { return grid->model() && grid->model()->isAllowed(value); }

int CurrentValue(const ByteGrid* grid) { return ByteGrid::valueAt(grid->currentColumn(), grid->currentRow()); }

// One cell. It names no object of its own (as item view cells do), so the
// accessibility cache keeps the grid itself mapped to the table.
class ByteCellAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
 public:
  ByteCellAccessible(ByteGrid* grid, int value) : grid_(grid), value_(value) {}

  // The pointer clears itself when the grid is destroyed, and this then turns false. The other
  // methods use the grid without a check, so a caller must ask here first.
  bool isValid() const override { return !grid_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return grid_->window()->windowHandle(); }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(grid_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    // The allowed state is part of the spoken name, so the name changes whenever the cell is
    // toggled. Descriptions, values and other texts stay empty.
    if (t == QAccessible::Name) return CellAccessibleName(value_, IsAllowed(grid_, value_));
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const QRect local = grid_->cellWidgetRect(columnIndex(), rowIndex());
    // The cell's top-left is in the grid's own coordinates and is mapped to the screen, while the
    // size is kept as it is.
    return QRect(grid_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.focusable = true;
    state.selectable = true;
    state.checkable = true;
    state.checked = IsAllowed(grid_, value_);
    state.selected = isSelected();
    // The current cell stays selected when the grid loses the focus, but it is focused only while
    // the grid has it.
    state.focused = isSelected() && grid_->hasFocus();
    state.invisible = !grid_->isVisible();
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // With several base classes, each interface lies at its own address inside the object. The
    // cast picks the right one before the type is lost in the void pointer.
    if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override { return CurrentValue(grid_) == value_; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  // Values run row by row: with 16 columns, 65 gives column 1 here and row 4 in rowIndex.
  int columnIndex() const override { return value_ % ByteGrid::kColumnCount; }
  int rowIndex() const override { return value_ / ByteGrid::kColumnCount; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

  // QAccessibleActionInterface: toggling acts on the current cell, so the
  // cell becomes current first, as a double-click makes it.
  QStringList actionNames() const override { return {toggleAction(), setFocusAction()}; }
  void doAction(const QString& name) override {
    // Unknown names must leave the grid untouched, because the selection below runs for both known
    // actions. Toggling does not ask for the keyboard focus.
    if (name != toggleAction() && name != setFocusAction()) return;
    if (name == setFocusAction()) grid_->setFocus(Qt::OtherFocusReason);
    grid_->selectCell(columnIndex(), rowIndex());
    if (name == toggleAction()) grid_->toggleCurrentCell();
  }
  QStringList keyBindingsForAction(const QString& name) const override {
    if (name == toggleAction()) return {QStringLiteral("Space"), QStringLiteral("Return")};
    return {};
  }

 private:
  QPointer<ByteGrid> grid_;
  int value_;
};

// Presents the grid as a table whose children are cells numbered by value. Lookups by index,
// position, focus or selection all end in cell(), so a value yields the same interface each time.
class ByteGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit ByteGridAccessible(ByteGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
  ~ByteGridAccessible() override {
    // The accessibility cache owns the registered cells, so they are deleted through their ids. A
    // zero id belongs to a cell nobody asked for.
    for (QAccessible::Id id : cell_ids_)
      if (id != 0) QAccessible::deleteAccessibleInterface(id);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    // Anything but the table interface is left to the widget base class.
    return QAccessibleWidget::interface_cast(type);
  }

  int childCount() const override { return kCellCount; }
  QAccessibleInterface* child(int index) const override {
    return index >= 0 && index < kCellCount ? cell(index) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Testing the id first keeps a search from creating cells: one that was never made cannot be
    // the child looked for.
    for (int value = 0; value < kCellCount; ++value)
      if (cell_ids_[static_cast<std::size_t>(value)] != 0 && cell(value) == child) return value;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The point goes from screen to widget to client coordinates before the cell is looked up. A
    // negative column means that no cell lies there.
    const QPoint client = grid()->clientPoint(grid()->mapFromGlobal(QPointF(x, y)));
    const QPoint at = grid()->cellAt(client.x(), client.y());
    return at.x() < 0 ? nullptr : cell(ByteGrid::valueAt(at.x(), at.y()));
  }
  QAccessibleInterface* focusChild() const override {
    // Null tells the caller that the focus is not inside this table.
    return grid()->hasFocus() ? cell(CurrentValue(grid())) : nullptr;
  }

  // QAccessibleTableInterface: one cell, the current one, is selected.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    return cell(ByteGrid::valueAt(column, row));
  }
  int selectedCellCount() const override { return 1; }
  QList<QAccessibleInterface*> selectedCells() const override { return {cell(CurrentValue(grid()))}; }
  QString columnDescription(int column) const override {
    // The column is the low nibble of the value, so column 10 reads "low digit A". It indexes the
    // digit table directly and must be within 0 to 15.
    return QStringLiteral("low digit ") + QLatin1Char(kHexDigits[column]);
  }
  QString rowDescription(int row) const override {
    return QStringLiteral("high digit ") + QLatin1Char(kHexDigits[row]);
  }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return ByteGrid::kColumnCount; }
  int rowCount() const override { return ByteGrid::kRowCount; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  // Selection follows the single current cell, so requests to select or unselect whole rows and
  // columns are refused.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  // The table's dimensions are compile-time constants, so there are no inserted or removed rows to
  // follow.
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

 private:
  // The constructor accepts nothing but a ByteGrid, which makes the static cast valid.
  ByteGrid* grid() const { return static_cast<ByteGrid*>(widget()); }

  // Cells are made when first asked for and live as long as the table.
  QAccessibleInterface* cell(int value) const {
    // A reference, so that the id registered below is stored in the array for the next call. The
    // value is not checked here and must be below kCellCount.
    QAccessible::Id& id = cell_ids_[static_cast<std::size_t>(value)];
    if (id == 0) id = QAccessible::registerAccessibleInterface(new ByteCellAccessible(grid(), value));
    return QAccessible::accessibleInterface(id);
  }

  // Zero marks a cell not made yet. Mutable because const lookups fill it in.
  mutable std::array<QAccessible::Id, kCellCount> cell_ids_{};
};

}  // namespace

QAccessibleInterface* ByteGridAccessibleFactory(const QString&, QObject* object) {
  // Returning null for other objects lets Qt go on to its other factories.
  if (auto* grid = qobject_cast<ByteGrid*>(object)) return new ByteGridAccessible(grid);
  return nullptr;
}

void NotifyCurrentCell(ByteGrid* grid) {
  // Saves building events when no assistive tool is listening.
  if (!QAccessible::isActive()) return;
  const int value = CurrentValue(grid);
  if (grid->hasFocus()) {
    QAccessibleEvent focus(grid, QAccessible::Focus);
    // The event is sent for the grid, and the child index names the cell. This works because
    // child() takes the value as its index.
    focus.setChild(value);
    QAccessible::updateAccessibility(&focus);
  }
  QAccessibleEvent selection(grid, QAccessible::Selection);
  selection.setChild(value);
  QAccessible::updateAccessibility(&selection);
}

void NotifyCellToggled(ByteGrid* grid, int value) {
  if (!QAccessible::isActive()) return;
  QAccessible::State checked;
  // The flag says which state changed, not what it is now; a listener reads the new value from the
  // cell's state(). It is therefore set for both directions of the toggle.
  checked.checked = true;
  QAccessibleStateChangeEvent state(grid, checked);
  state.setChild(value);
  QAccessible::updateAccessibility(&state);
  // The name ends in "allowed" or "not allowed", so it has changed along with the checked state.
  QAccessibleEvent name(grid, QAccessible::NameChanged);
  name.setChild(value);
  QAccessible::updateAccessibility(&name);
}

}  // namespace quelbix
