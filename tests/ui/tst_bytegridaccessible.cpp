// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The grid as assistive tools see it, through QAccessible: a 16 x 16 table
// of named, checkable cells whose focus and selection follow the current
// cell, with toggling as an action.
//
// Qt hands accessibility events on only while a platform bridge is active,
// which the offscreen platform never is; the event tests run in the
// registration that starts an AT-SPI bus (with_accessibility_bus.sh, which
// sets QUELBIX_REQUIRE_ACCESSIBILITY_BRIDGE) and say so when skipped.
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include "ui/byte_grid.h"
#include "ui/cell_readout.h"
#include "ui/readout_label.h"
#include "ui_test_support.h"
#include "window_fixture.h"

using namespace quelbix;
using namespace quelbix::test;

namespace {

// One recorded event, cut down to plain values so that it can outlive the event object Qt passes
// in.
struct SeenEvent {
  QAccessible::Event type;
  // For a cell this is the byte value, because the table numbers its children row by row: 0x41 is
  // row 4, column 1, child 65.
  int child;
  bool checked_changed;
};

// Global because Qt's update handler is a plain function and has no test object to write to.
// Events of other widgets can land here too, so it is cleared before the step whose events are
// counted.
QList<SeenEvent> seen_events;

void RecordEvent(QAccessibleEvent* event) {
  // The type is tested before the cast, since StateChanged events are the ones of the derived
  // class with changedStates(); other types record false.
  const bool checked = event->type() == QAccessible::StateChanged &&
                       static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked;
  seen_events.append({event->type(), event->child(), checked});
}

// Tells whether a matching event came at least once, in whatever order. Duplicates go unnoticed,
// so tests that need an exact number also compare the size of the list.
bool Saw(QAccessible::Event type, int child) {
  for (const SeenEvent& event : seen_events)
    if (event.type == type && event.child == child) return true;
  return false;
}

}  // namespace

class tst_ByteGridAccessible : public QObject {
  Q_OBJECT

 private:
  // Declared before the window so that destruction in reverse order takes the window down first,
  // the same order cleanup() uses.
  std::unique_ptr<SettingsSandbox> sandbox_;
  std::unique_ptr<EditorWindow> window_;

  // Read once in initTestCase(). Without a bridge the pure event tests skip themselves, and
  // toggleIsAnAction() leaves out its event checks.
  bool bridge_active_ = false;

  ByteGrid* TheGrid() const { return Grid(window_.get()); }
  // Asks Qt anew at each use. Qt keeps one interface per object and owns it, so the results can be
  // compared as pointers and must not be deleted.
  QAccessibleInterface* Table() const { return QAccessible::queryAccessibleInterface(TheGrid()); }
  // cellAt() takes the row first, unlike selectCell() and cellWidgetRect(), which take the column
  // first: 0x9C is row 9, column 12.
  QAccessibleInterface* Cell(int value) const { return Table()->tableInterface()->cellAt(value / 16, value % 16); }

 private slots:
  void initTestCase() {
    QAccessible::installUpdateHandler(RecordEvent);
    // The bridge comes up asynchronously, so wait up to ten seconds for it. With the variable set
    // a missing bridge is a failure, not a reason to skip.
    if (qEnvironmentVariableIsSet("QUELBIX_REQUIRE_ACCESSIBILITY_BRIDGE"))
      QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    bridge_active_ = QAccessible::isActive();
  }

  void init() {
    sandbox_ = std::make_unique<SettingsSandbox>();
    window_ = OpenEditor();
    QVERIFY(window_);
    // Last, so that events raised while the window opened do not count towards a test.
    seen_events.clear();
  }

  void cleanup() {
    window_.reset();
    sandbox_.reset();
  }

  void isATableOf256Cells() {
    QAccessibleInterface* table = Table();
    QVERIFY(table && table->isValid());
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Allowed byte values"));
    QVERIFY(table->text(QAccessible::Description).contains(QStringLiteral("toggles")));
    QCOMPARE(table->childCount(), 256);
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), 16);
    QCOMPARE(cells->columnCount(), 16);
    QCOMPARE(cells->columnDescription(10), QStringLiteral("low digit A"));
    QCOMPARE(cells->rowDescription(4), QStringLiteral("high digit 4"));
    // Indexes outside 0 to 15 must give null, not the nearest cell or one in the next row.
    QVERIFY(!cells->cellAt(16, 0));
    QVERIFY(!cells->cellAt(0, -1));
    for (int value : {0, 0x41, 0x9C, 0xFF}) {
      QAccessibleInterface* cell = Cell(value);
      QVERIFY(cell && cell->isValid());
      // A pointer comparison: cellAt() and child() must hand out the same interface for a cell.
      // Child 0x9C is 156 = 9 * 16 + 12.
      QCOMPARE(cell, table->child(value));
      QCOMPARE(table->indexOfChild(cell), value);
      QCOMPARE(cell->role(), QAccessible::Cell);
      QCOMPARE(cell->parent(), table);
      QCOMPARE(cell->childCount(), 0);
      QAccessibleTableCellInterface* place = cell->tableCellInterface();
      QVERIFY(place);
      QCOMPARE(place->rowIndex(), value / 16);
      QCOMPARE(place->columnIndex(), value % 16);
      QCOMPARE(place->rowExtent(), 1);
      QCOMPARE(place->table(), table);
    }
    // The grid itself keeps its table: the cells name no object.
    QCOMPARE(QAccessible::queryAccessibleInterface(TheGrid()), table);
  }

  // The checked column repeats the last part of the name so that the state bit and the text are
  // tested apart. Several rows sit on the edges of the default set: 0x1F and 0x7F are out, 0x20
  // and 0x7E are in.
  void cellNames_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("checked");
    QTest::newRow("41") << 0x41 << "41, A, allowed" << true;
    QTest::newRow("00") << 0x00 << "00, NUL, not allowed" << false;
    QTest::newRow("09") << 0x09 << "09, HT, allowed" << true;
    QTest::newRow("0A") << 0x0A << "0A, LF, allowed" << true;
    QTest::newRow("1F") << 0x1F << "1F, US, not allowed" << false;
    QTest::newRow("20") << 0x20 << "20, space, allowed" << true;
    QTest::newRow("27") << 0x27 << "27, ', allowed" << true;
    QTest::newRow("26") << 0x26 << "26, &, allowed" << true;
    QTest::newRow("7E") << 0x7E << "7E, ~, allowed" << true;
    QTest::newRow("7F") << 0x7F << "7F, DEL, not allowed" << false;
    QTest::newRow("80") << 0x80 << "80, PAD, not allowed" << false;
    QTest::newRow("9F") << 0x9F << "9F, APC, not allowed" << false;
    QTest::newRow("A0") << 0xA0 << "A0, no-break space, not allowed" << false;
    QTest::newRow("AD") << 0xAD << "AD, soft hyphen, not allowed" << false;
    QTest::newRow("E9") << 0xE9 << QString::fromUtf8("E9, é, not allowed") << false;
    QTest::newRow("FF") << 0xFF << QString::fromUtf8("FF, ÿ, not allowed") << false;
  }

  void cellNames() {
    QFETCH(int, value);
    QFETCH(QString, name);
    QFETCH(bool, checked);
    QAccessibleInterface* cell = Cell(value);
    QCOMPARE(cell->text(QAccessible::Name), name);
    const QAccessible::State state = cell->state();
    QVERIFY(state.checkable);
    QCOMPARE(bool(state.checked), checked);
    QVERIFY(state.focusable);
    QVERIFY(state.selectable);
  }

  // A stored 2 is allowed like a 1.
  void nameAndCheckedFollowTheModel() {
    CharTable table = DefaultSet();
    table[0x41] = 2;
    table[0x05] = 1;
    window_->model().load(table);
    QVERIFY(Cell(0x41)->state().checked);
    QCOMPARE(Cell(0x05)->text(QAccessible::Name), QStringLiteral("05, ENQ, allowed"));
    // The 2 toggles to 1, still allowed; the next toggle clears it.
    window_->model().toggle(0x41);
    QVERIFY(Cell(0x41)->state().checked);
    window_->model().toggle(0x41);
    QVERIFY(!Cell(0x41)->state().checked);
    QCOMPARE(Cell(0x41)->text(QAccessible::Name), QStringLiteral("41, A, not allowed"));
  }

  // Only the cells that turn between allowed and not are reported.
  void toggledCellsAreReported() {
    if (!bridge_active_) QSKIP("no accessibility bridge; ui.tst_bytegridaccessible.atspi checks the events");
    CharTable table = DefaultSet();
    table[0x41] = 2;
    table[0x05] = 1;
    window_->model().load(table);
    // Loading changes two flags, but 0x41 goes from 1 to 2 and stays allowed. Just 0x05 turns, and
    // it sends two events, one for the state and one for the name.
    QCOMPARE(seen_events.size(), 2);
    QVERIFY(Saw(QAccessible::StateChanged, 0x05));
    QVERIFY(Saw(QAccessible::NameChanged, 0x05));
    seen_events.clear();
    window_->model().toggle(0x41);
    QCOMPARE(seen_events.size(), 0);  // 2 became 1: still allowed
    window_->model().toggle(0x41);
    QCOMPARE(seen_events.size(), 2);
    // The state change must come before the name change.
    QVERIFY(seen_events[0].type == QAccessible::StateChanged && seen_events[0].child == 0x41 &&
            seen_events[0].checked_changed);
    QVERIFY(Saw(QAccessible::NameChanged, 0x41));
    seen_events.clear();
    window_->model().markSaved();
    // The revert goes back to the table just saved, so no cell turns and no event may follow.
    window_->model().revert();
    QCOMPARE(seen_events.size(), 0);
  }

  void toggleIsAnAction() {
    QAccessibleInterface* cell = Cell(0x05);
    QAccessibleActionInterface* actions = cell->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    QVERIFY(!actions->keyBindingsForAction(QAccessibleActionInterface::toggleAction()).isEmpty());
    actions->doAction(QAccessibleActionInterface::toggleAction());
    // The cell became current, as a double-click makes it, and was toggled.
    QCOMPARE(int(window_->model().table()[0x05]), 1);
    QVERIFY(window_->model().isModified());
    QCOMPARE(QPoint(TheGrid()->currentColumn(), TheGrid()->currentRow()), QPoint(5, 0));
    QCOMPARE(Control<ReadoutLabel>(window_.get(), "readoutLabel")->text(), CellReadout(0, 5));
    QVERIFY(cell->state().checked);
    QVERIFY(cell->state().selected);
    if (bridge_active_) {
      QVERIFY(Saw(QAccessible::StateChanged, 0x05));
      QVERIFY(Saw(QAccessible::Selection, 0x05));
    }
    // From 1 back to 0. The table equals the loaded one again, and isModified() must see that
    // rather than remember that a toggle took place.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!window_->model().isModified());
    // An unknown action does nothing.
    actions->doAction(QStringLiteral("Frobnicate"));
    QCOMPARE(int(window_->model().table()[0x05]), 0);
  }

  void focusAndSelectionFollowTheCurrentCell() {
    ByteGrid* grid = TheGrid();
    QVERIFY(grid->hasFocus());
    QCOMPARE(Table()->focusChild(), Cell(0));
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(Table()->focusChild(), Cell(1));
    QVERIFY(Cell(1)->state().focused);
    QVERIFY(Cell(1)->state().selected);
    QVERIFY(!Cell(0)->state().selected);
    QCOMPARE(Table()->tableInterface()->selectedCellCount(), 1);
    QCOMPARE(Table()->tableInterface()->selectedCells(), QList<QAccessibleInterface*>{Cell(1)});
    // Without the focus the selection still moves, the focus does not.
    Control(window_.get(), "saveButton")->setFocus();
    // Null, because no cell has the focus once another widget holds it.
    QVERIFY(!Table()->focusChild());
    grid->selectCell(3, 3);
    QVERIFY(!Cell(0x33)->state().focused);
    QVERIFY(Cell(0x33)->state().selected);
  }

  void focusAndSelectionEventsFollowTheCurrentCell() {
    if (!bridge_active_) QSKIP("no accessibility bridge; ui.tst_bytegridaccessible.atspi checks the events");
    ByteGrid* grid = TheGrid();
    QTest::keyClick(grid, Qt::Key_Right);
    QVERIFY(Saw(QAccessible::Focus, 1));
    QVERIFY(Saw(QAccessible::Selection, 1));
    Control(window_.get(), "saveButton")->setFocus();
    // Dropping the events so far leaves just those of the move to cell (3, 3), which must bring a
    // selection event but no focus event.
    seen_events.clear();
    grid->selectCell(3, 3);
    QVERIFY(Saw(QAccessible::Selection, 0x33));
    QVERIFY(!Saw(QAccessible::Focus, 0x33));
    // Taking the focus back reports the current cell.
    seen_events.clear();
    grid->setFocus();
    QVERIFY(Saw(QAccessible::Focus, 0x33));
  }

  void setFocusActionMovesTheFocusToTheCell() {
    Control(window_.get(), "saveButton")->setFocus();
    Cell(0x7A)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QVERIFY(TheGrid()->hasFocus());
    QCOMPARE(QPoint(TheGrid()->currentColumn(), TheGrid()->currentRow()), QPoint(0xA, 0x7));
    QVERIFY(Cell(0x7A)->state().focused);
    // Moving the focus must not toggle the cell.
    QCOMPARE(window_->model().table(), DefaultSet());
  }

  void cellsHaveTheirPlaceOnScreen() {
    ByteGrid* grid = TheGrid();
    for (int value : {0x00, 0x41, 0xFF}) {
      const QRect local = grid->cellWidgetRect(value % 16, value / 16);
      const QRect on_screen = Cell(value)->rect();
      // Cell rectangles are reported in screen coordinates, so the corner is mapped while the size
      // carries over unchanged. The centre must then lead back to the same cell through childAt().
      QCOMPARE(on_screen, QRect(grid->mapToGlobal(local.topLeft()), local.size()));
      QCOMPARE(Table()->childAt(on_screen.center().x(), on_screen.center().y()), Cell(value));
    }
    // One pixel in from the corner is still the border, where no cell lies.
    const QPoint border = grid->mapToGlobal(QPoint(1, 1));
    QVERIFY(!Table()->childAt(border.x(), border.y()));
  }
};

QTEST_MAIN(tst_ByteGridAccessible)
#include "tst_bytegridaccessible.moc"
