// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The grid control on its own: cells, lines, scaling, keys, mouse, focus look.
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/allowed_set_model.h"
#include "ui/byte_grid.h"

using quelbix::AllowedSetModel;
using quelbix::ByteGrid;
using quelbix::DefaultSet;

namespace {

// A distinct colour for each cell, so a pixel tells which cell it came from. The largest parts are
// 10 + 15 * 12 = 190 and 20 + 15 * 12 = 200, within a byte and clear of the lines' 240.
QColor CellColour(int column, int row) { return QColor(10 + column * 12, 20 + row * 12, 200); }

// Paints each cell in its own colour and records what the grid handed over.
class RecordingGrid : public ByteGrid {
 public:
  // Counts cells, not paint events: one full paint adds 256. Tests set it to 0 first, because
  // showing the window has already painted.
  int calls = 0;
  int font_pixels = 0;
  // Indexed by row * 16 + column, which is also the byte value of the cell.
  QRect rects[256];
  QColor pens[256];

 protected:
  // The grid sets pen and font before it calls this, so they are taken down as they arrive.
  // font_pixels keeps what the last painted cell had.
  void paintCell(QPainter& painter, int column, int row, const QRect& rect) override {
    ++calls;
    rects[row * 16 + column] = rect;
    pens[row * 16 + column] = painter.pen().color();
    font_pixels = painter.font().pixelSize();
    painter.fillRect(rect, CellColour(column, row));
  }
};

// The cell a signal named, and the one that was still current when it came.
struct Selection {
  int column, row, column_before, row_before;
};

// Asks the grid for its current cell while the signal is being delivered, which shows whether the
// signal comes before or after the move. As the context object of the connection it also ends it,
// so a recorder on a test's stack is not called after its test.
class SelectRecorder : public QObject {
 public:
  explicit SelectRecorder(ByteGrid* grid) {
    connect(grid, &ByteGrid::cellSelected, this, [this, grid](int column, int row) {
      calls.append({column, row, grid->currentColumn(), grid->currentRow()});
    });
  }
  QList<Selection> calls;
};

}  // namespace

// init builds a fresh window for each test with the grid under test and a line edit that can take
// the focus from it. Positions are in device pixels counted from the grid's client origin, as
// cellRect and cellAt use them; SendMouse turns them into the logical coordinates that Qt's events
// carry. The expected cell size comes from the environment, so the same tests can run at several
// scales.
class tst_ByteGrid : public QObject {
  Q_OBJECT

 private:
  int expected_cell_ = 0;
  // Owns grid_ and other_ through Qt's parent relation: once cleanup has reset it, both pointers
  // are stale until the next init.
  std::unique_ptr<QWidget> window_;
  // Shared by all tests, so init loads the default set again to undo the toggles of the test
  // before.
  AllowedSetModel model_;
  RecordingGrid* grid_ = nullptr;
  QLineEdit* other_ = nullptr;

  void SendMouse(QEvent::Type type, QPoint client, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const qreal ratio = grid_->devicePixelRatioF();
    // The added 0.1 keeps the conversion from landing just below a pixel. At a ratio of 1.5,
    // device pixel 58 is 38.667 in logical units, and rounding could take it back to 57.99; with
    // the addition it comes back as 58.15.
    const QPointF local = QPointF(client + grid_->clientOrigin()) / ratio + QPointF(0.1, 0.1);
    QMouseEvent event(type, local, grid_->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(grid_, &event);
  }
  QPoint CellMiddle(int col, int row) const { return grid_->cellRect(col, row).center(); }

 private slots:
  void initTestCase() {
    // An unset or unreadable variable gives 0, which the check below turns into a failure rather
    // than a guessed size.
    expected_cell_ = qEnvironmentVariableIntValue("QUELBIX_EXPECTED_CELL_PX");
    QVERIFY2(expected_cell_ > 0, "QUELBIX_EXPECTED_CELL_PX names the cell size in device pixels");
  }

  void init() {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    model_.load(DefaultSet());
    grid_ = new RecordingGrid;
    grid_->setModel(&model_);
    // At a scale of 1, 16 cells of 26 pixels and the 15 lines between them take 431 of these 435
    // pixels.
    grid_->setFixedSize(435, 435);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(16);
    grid_->setFont(font);
    other_ = new QLineEdit;
    // Adding to the layout makes the widgets children of the window, which then deletes them.
    layout->addWidget(grid_);
    layout->addWidget(other_);
    window_->show();
    // Painting and focus need a window that is really on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() { window_.reset(); }

  void cellSizeFollowsTheScale() {
    QCOMPARE(grid_->deviceCellSize(), expected_cell_);
    // Cells repeat at their size plus the one-pixel line: with 26 pixels, column 1 starts at 27
    // and row 2 at 54.
    QCOMPARE(grid_->cellRect(1, 2),
             QRect(expected_cell_ + 1, 2 * (expected_cell_ + 1), expected_cell_, expected_cell_));
  }

  void paintsCellsAndOnePixelLines() {
    RecordingGrid& painter = *grid_;
    // With the focus the current cell would get its dotted frame, and this test is about plain
    // cells.
    grid_->clearFocus();
    painter.calls = 0;
    const QImage image = grid_->grab().toImage();
    // Exactly one call per cell: none is skipped and none painted twice in one pass.
    QCOMPARE(painter.calls, 256);
    const QPoint origin = grid_->clientOrigin();
    const int cell = expected_cell_;
    const QColor line(240, 240, 240);
    // Three corners and two cells from the inside. The last column and row matter because no
    // neighbour follows them, so the line checks leave them out.
    for (const QPoint& c : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(14, 14), QPoint(7, 9)}) {
      const QRect rect = grid_->cellRect(c.x(), c.y());
      QCOMPARE(painter.rects[c.y() * 16 + c.x()], rect);
      // Cell rectangles count from the client origin, while the grabbed image covers the whole
      // widget.
      const QRect on_image = rect.translated(origin);
      for (const QPoint& p : {on_image.topLeft(), on_image.bottomRight(), on_image.center()})
        QCOMPARE(image.pixelColor(p), CellColour(c.x(), c.y()));
      if (c.x() < 15) {
        // QRect's right is the last pixel inside the cell, so one further is the line and two
        // further the next cell.
        QCOMPARE(image.pixelColor(on_image.right() + 1, on_image.top()), line);
        QCOMPARE(image.pixelColor(on_image.right() + 2, on_image.top()), CellColour(c.x() + 1, c.y()));
      }
      if (c.y() < 15) {
        QCOMPARE(image.pixelColor(on_image.left(), on_image.bottom() + 1), line);
        QCOMPARE(image.pixelColor(on_image.left(), on_image.bottom() + 2), CellColour(c.x(), c.y() + 1));
      }
    }
    // The crossing of the first two lines, which belongs to neither cell's row or column of
    // pixels.
    QCOMPARE(image.pixelColor(origin + QPoint(cell, cell)), line);
    // The 16-pixel font scales with the cells: 24 device pixels at 39-pixel cells.
    QCOMPARE(painter.font_pixels, expected_cell_ * 16 / 26);
  }

  void unfocusedCurrentCellGetsTheSelectionTextColour() {
    RecordingGrid& painter = *grid_;
    // Focus elsewhere is what makes the grid mark its current cell by the text colour.
    other_->setFocus();
    grid_->selectCell(3, 2);
    grid_->repaint();
    // Column 3 of row 2 is index 35; cell 0 stands for the others, which keep the ordinary text
    // colour.
    QCOMPARE(painter.pens[2 * 16 + 3], grid_->palette().color(QPalette::HighlightedText));
    QCOMPARE(painter.pens[0], grid_->palette().color(QPalette::Text));
  }

  void focusedCurrentCellGetsADottedFrameInside() {
    window_->activateWindow();
    // A widget has the focus only in an active window, so waiting for hasFocus without this could
    // fail.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    grid_->setFocus();
    QTRY_VERIFY(grid_->hasFocus());
    RecordingGrid& painter = *grid_;
    grid_->selectCell(3, 2);
    const QImage image = grid_->grab().toImage();
    // With the focus the frame is the mark, so the pen is the ordinary one again.
    QCOMPARE(painter.pens[2 * 16 + 3], grid_->palette().color(QPalette::Text));
    const QRect rect = grid_->cellRect(3, 2).translated(grid_->clientOrigin());
    const QColor colour = CellColour(3, 2);
    // The dots invert what lies beneath them: (46, 44, 200) becomes (209, 211, 55).
    const QColor inverted(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
    // The frame runs one pixel inside the cell and has every other pixel set, so the first is
    // inverted and its neighbour is not. The corner itself stays as painted.
    QCOMPARE(image.pixelColor(rect.left() + 1, rect.top() + 1), inverted);
    QCOMPARE(image.pixelColor(rect.left() + 2, rect.top() + 1), colour);
    QCOMPARE(image.pixelColor(rect.topLeft()), colour);
    QCOMPARE(image.pixelColor(rect.center()), colour);
  }

  void mouseToCell_data() {
    // Positions are given as a number of cells and an offset in pixels, so the rows hold at every
    // scale.
    QTest::addColumn<int>("cellsX");
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<int>("cellsY");
    QTest::addColumn<int>("offsetY");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("origin") << 0 << 0 << 0 << 0 << QPoint(0, 0);
    // With 26-pixel cells the step is 27, so this is 27 - 2 = 25, the last pixel of cell 0. An
    // offset of -1 gives 26, the line.
    QTest::newRow("last pixel of a cell") << 1 << -2 << 1 << -2 << QPoint(0, 0);
    QTest::newRow("cell 3,5") << 3 << 2 << 5 << 2 << QPoint(3, 5);
    QTest::newRow("line right of a cell belongs to it") << 1 << -1 << 0 << 0 << QPoint(0, 0);
    QTest::newRow("bottom right cell") << 15 << 1 << 15 << 1 << QPoint(15, 15);
    QTest::newRow("past the last column") << 16 << 0 << 0 << 0 << QPoint(-1, -1);
    QTest::newRow("past the last row") << 0 << 0 << 16 << 0 << QPoint(-1, -1);
    QTest::newRow("left of the client area") << 0 << -1 << 0 << 0 << QPoint(-1, -1);
  }

  void mouseToCell() {
    QFETCH(int, cellsX);
    QFETCH(int, offsetX);
    QFETCH(int, cellsY);
    QFETCH(int, offsetY);
    QFETCH(QPoint, expected);
    const int pitch = expected_cell_ + 1;
    const int x = cellsX * pitch + offsetX;
    const int y = cellsY * pitch + offsetY;
    QCOMPARE(grid_->cellAt(x, y), expected);
  }

  void marginLeftByAFractionalScaleIsOnNoCell() {
    const QSize client = grid_->clientSize();
    // There is no line after the last cell, hence the 1 taken off: 16 * 27 - 1 = 431 for 26-pixel
    // cells.
    const int cells_extent = 16 * (expected_cell_ + 1) - 1;
    QVERIFY(client.width() >= cells_extent);
    // Where the cells fill the client area exactly, its last pixel lies on a cell and there is
    // nothing to test.
    if (client.width() == cells_extent) QSKIP("no margin at this scale");
    QCOMPARE(grid_->cellAt(client.width() - 1, 0), QPoint(-1, -1));
  }

  void keys_data() {
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("expected");
    // Whether cellSelected is expected: a key that would leave the current cell where it is must
    // send no signal.
    QTest::addColumn<int>("selectCalls");
    const int none = Qt::NoModifier;
    QTest::newRow("right") << QPoint(0, 0) << int(Qt::Key_Right) << none << QPoint(1, 0) << 1;
    QTest::newRow("down") << QPoint(4, 4) << int(Qt::Key_Down) << none << QPoint(4, 5) << 1;
    QTest::newRow("left at the edge") << QPoint(0, 7) << int(Qt::Key_Left) << none << QPoint(0, 7) << 0;
    QTest::newRow("up at the edge") << QPoint(5, 0) << int(Qt::Key_Up) << none << QPoint(5, 0) << 0;
    QTest::newRow("right at the edge") << QPoint(15, 3) << int(Qt::Key_Right) << none << QPoint(15, 3) << 0;
    QTest::newRow("down at the edge") << QPoint(3, 15) << int(Qt::Key_Down) << none << QPoint(3, 15) << 0;
    QTest::newRow("home") << QPoint(5, 6) << int(Qt::Key_Home) << none << QPoint(0, 6) << 1;
    QTest::newRow("end") << QPoint(5, 6) << int(Qt::Key_End) << none << QPoint(15, 6) << 1;
    QTest::newRow("page up") << QPoint(5, 6) << int(Qt::Key_PageUp) << none << QPoint(5, 0) << 1;
    QTest::newRow("page down") << QPoint(5, 6) << int(Qt::Key_PageDown) << none << QPoint(5, 15) << 1;
    QTest::newRow("ctrl home") << QPoint(5, 6) << int(Qt::Key_Home) << int(Qt::ControlModifier) << QPoint(0, 0) << 1;
    QTest::newRow("ctrl end") << QPoint(5, 6) << int(Qt::Key_End) << int(Qt::ControlModifier) << QPoint(15, 15) << 1;
    QTest::newRow("home in the first column") << QPoint(0, 6) << int(Qt::Key_Home) << none << QPoint(0, 6) << 0;
  }

  void keys() {
    QFETCH(QPoint, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPoint, expected);
    QFETCH(int, selectCalls);
    // Done before the recorder is attached, so that only the key's own selection is counted.
    grid_->selectCell(start.x(), start.y());
    grid_->setFocus();
    SelectRecorder recorder(grid_);
    QTest::keyClick(grid_, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QPoint(grid_->currentColumn(), grid_->currentRow()), expected);
    QCOMPARE(recorder.calls.size(), selectCalls);
    // Guards the access to calls[0], which does not exist for keys that do not move.
    if (selectCalls == 1) {
      QCOMPARE(QPoint(recorder.calls[0].column, recorder.calls[0].row), expected);
      // At the time of the signal the grid still reports the old cell: it announces the move first
      // and makes it afterwards.
      QCOMPARE(QPoint(recorder.calls[0].column_before, recorder.calls[0].row_before), start);
    }
  }

  // Space and Enter type a blank and a CR, which toggle; other characters are
  // taken and change nothing, and the arrows only move.
  void typedBlankAndCarriageReturnToggle() {
    grid_->setFocus();
    // Column 1 of row 4 is 4 * 16 + 1 = 65, the letter A, which the default set allows.
    grid_->selectCell(1, 4);
    QSignalSpy changes(&model_, &AllowedSetModel::changed);
    QTest::keyClick(grid_, Qt::Key_Space);
    QCOMPARE(int(model_.table()['A']), 0);
    QTest::keyClick(grid_, Qt::Key_Return);
    QCOMPARE(int(model_.table()['A']), 1);
    // Built by hand rather than with keyClick so that its accepted flag can be read after
    // delivery.
    QKeyEvent typed_a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(grid_, &typed_a);
    QVERIFY(typed_a.isAccepted());
    QTest::keyClick(grid_, Qt::Key_Left);
    // Space and Return account for both changes; the letter and the arrow add none, and the two
    // toggles cancel out.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(model_.table(), DefaultSet());
    QCOMPARE(QPoint(grid_->currentColumn(), grid_->currentRow()), QPoint(0, 4));
  }

  void tabLeavesTheGrid() {
    grid_->setFocus();
    grid_->selectCell(2, 2);
    // The grid does not keep Tab for moving between cells, so the focus goes on to the line edit
    // and the current cell stays.
    QTest::keyClick(grid_, Qt::Key_Tab);
    QVERIFY(other_->hasFocus());
    QCOMPARE(QPoint(grid_->currentColumn(), grid_->currentRow()), QPoint(2, 2));
  }

  void escapeIsLeftToTheWindow() {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Marked as accepted beforehand, so the false below shows that it was turned down during
    // delivery and was not so from the start.
    escape.accept();
    QApplication::sendEvent(grid_, &escape);
    QVERIFY(!escape.isAccepted());
  }

  void pressSelectsTheCellUnderThePointerEachTime() {
    SelectRecorder recorder(grid_);
    SendMouse(QEvent::MouseButtonPress, CellMiddle(6, 2), Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, CellMiddle(6, 2), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(QPoint(grid_->currentColumn(), grid_->currentRow()), QPoint(6, 2));
    // The same cell again: a press reports its cell even if it is already the current one, unlike
    // a key at the edge, so two signals are expected.
    SendMouse(QEvent::MouseButtonPress, CellMiddle(6, 2), Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, CellMiddle(6, 2), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(recorder.calls.size(), 2);
    QVERIFY(grid_->hasFocus());
  }

  // Moves over cells are reported, also with the button held; off the cells
  // nothing is.
  void dragWithTheButtonHeldMovesTheCurrentCell() {
    SelectRecorder recorder(grid_);
    QList<QPoint> moves;
    connect(grid_, &ByteGrid::cellHovered, this, [&moves](int column, int row) { moves.append({column, row}); });
    SendMouse(QEvent::MouseButtonPress, CellMiddle(1, 1), Qt::LeftButton, Qt::LeftButton);
    // Still inside the first cell, so neither a new hover nor a new selection follows beyond those
    // that one cell gets.
    SendMouse(QEvent::MouseMove, CellMiddle(1, 1) + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, CellMiddle(2, 3), Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, QPoint(-30, -30), Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, QPoint(-30, -30), Qt::LeftButton, Qt::NoButton);
    // No button is held any more, so the cell is reported as hovered but does not become the
    // current one.
    SendMouse(QEvent::MouseMove, CellMiddle(9, 9), Qt::NoButton, Qt::NoButton);
    QCOMPARE(QPoint(grid_->currentColumn(), grid_->currentRow()), QPoint(2, 3));
    // One from the press at (1, 1) and one from the drag to (2, 3).
    QCOMPARE(recorder.calls.size(), 2);
    QCOMPARE(moves, (QList<QPoint>{QPoint(1, 1), QPoint(2, 3), QPoint(9, 9)}));
  }

  void doubleClickSelectsThenToggles() {
    // Counts changes of the model, that is, toggles, not clicks as such.
    QSignalSpy double_clicks(&model_, &AllowedSetModel::changed);
    // What a real double-click delivers: press, release, double-click, release.
    SendMouse(QEvent::MouseButtonPress, CellMiddle(4, 1), Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, CellMiddle(4, 1), Qt::LeftButton, Qt::NoButton);
    // A single click selects and must leave the table alone.
    QCOMPARE(double_clicks.count(), 0);
    SendMouse(QEvent::MouseButtonDblClick, CellMiddle(4, 1), Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, CellMiddle(4, 1), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(double_clicks.count(), 1);
    QCOMPARE(QPoint(grid_->currentColumn(), grid_->currentRow()), QPoint(4, 1));
    // Column 4 of row 1 is 1 * 16 + 4 = 0x14, a control character the default set leaves out, so
    // the toggle allows it.
    QCOMPARE(int(model_.table()[0x14]), 1);

    // QTest takes a whole logical point, which may be off by a device pixel after rounding; the
    // middle of a cell leaves room for that.
    QTest::mouseDClick(grid_, Qt::LeftButton, Qt::NoModifier,
                       (QPointF(CellMiddle(9, 3) + grid_->clientOrigin()) / grid_->devicePixelRatioF()).toPoint());
    QCOMPARE(double_clicks.count(), 2);
    QCOMPARE(QPoint(grid_->currentColumn(), grid_->currentRow()), QPoint(9, 3));
    // 3 * 16 + 9 = 0x39 is the digit 9, allowed by default and so switched off.
    QCOMPARE(int(model_.table()[0x39]), 0);
  }

  void repaintDrawsEveryCellBeforeReturning() {
    RecordingGrid& painter = *grid_;
    // Paints still waiting from showing the window are done now, so they cannot add to the count.
    QCoreApplication::processEvents();
    painter.calls = 0;
    // repaint paints at once, where update would only queue it for the event loop, which does not
    // run before the check.
    grid_->repaint();
    QCOMPARE(painter.calls, 256);
    // A change of the model is drawn before the change returns.
    model_.toggle(0x41);
    // The 256 calls from before and 256 more: a change of one value draws the whole grid again.
    QCOMPARE(painter.calls, 512);
  }
};

// Widgets, focus and painting need the full QApplication that this macro sets up.
QTEST_MAIN(tst_ByteGrid)
#include "tst_bytegrid.moc"
