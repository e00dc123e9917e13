// The grid control on its own: cells, lines, scaling, keys, mouse, focus look.
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/draw_grid.h"

using quelbix::TDrawGrid;

namespace {

// Gives each of the 256 cells its own colour, so a pixel tells which cell painted it. Red runs
// from 10 to 190 and green from 20 to 200; cell (3, 2) is (46, 44, 200). None equals the line
// colour (240, 240, 240).
QColor CellColour(int col, int row) { return QColor(10 + col * 12, 20 + row * 12, 200); }

// Paints each cell in its own colour and records what the grid handed over.
class CellPainter : public QObject {
 public:
  // The painter is the context object of the connection, so the recording stops when it goes out
  // of scope at the end of a test.
  explicit CellPainter(TDrawGrid* grid) {
    connect(grid, &TDrawGrid::drawCell, this, [this](QPainter& canvas, int col, int row, const QRect& rect) {
      ++calls;
      rects[row * 16 + col] = rect;
      // Read before anything is painted, so this is the pen as the grid prepared it for the cell.
      pens[row * 16 + col] = canvas.pen().color();
      font_pixels = canvas.font().pixelSize();
      canvas.fillRect(rect, CellColour(col, row));
    });
  }
  // Adds up over all paints since the painter was made; a test that counts one paint has to reset
  // it or paint only once.
  int calls = 0;
  int font_pixels = 0;
  // Indexed by row * 16 + col, like pens: cell (3, 2) is entry 35.
  QRect rects[256];
  QColor pens[256];
};

// One selectCell signal: the cell asked for, the cell that was current at that moment, and the
// answer the grid had preset.
struct Selection {
  int col, row, col_before, row_before;
  bool can_select_in;
};

class SelectRecorder : public QObject {
 public:
  explicit SelectRecorder(TDrawGrid* grid) {
    // Asks the grid for its current cell while the signal is running, which shows whether the
    // signal comes before the move. can_select is only read, so the recorder never changes the
    // outcome.
    connect(grid, &TDrawGrid::selectCell, this, [this, grid](int col, int row, bool& can_select) {
      calls.append({col, row, grid->Col(), grid->Row(), can_select});
    });
  }
  QList<Selection> calls;
};

}  // namespace

// Every test gets a fresh window holding the grid and a line edit. Grid coordinates are device
// pixels counted from ClientOrigin, while Qt events use logical pixels, so the tests convert
// between the two. The expected cell size comes from the environment, which lets the same checks
// run at different display scales.
class tst_TDrawGrid : public QObject {
  Q_OBJECT

 private:
  int expected_cell_ = 0;
  std::unique_ptr<QWidget> window_;
  // Owned by the window, as is other_; both pointers are invalid between cleanup and the next
  // init.
  TDrawGrid* grid_ = nullptr;
  // Somewhere for the focus to go when a test needs it off the grid.
  QLineEdit* other_ = nullptr;

  // Takes a point in device pixels of the client area and delivers the event before returning, so
  // results can be checked at once. The added 0.1 keeps the point inside its pixel when it is
  // converted back: at ratio 1.5, pixel 40 becomes 26.67, then 26.77, and returns as 40.15 instead
  // of possibly just under 40.
  void SendMouse(QEvent::Type type, QPoint client, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const qreal ratio = grid_->devicePixelRatioF();
    const QPointF local = QPointF(client + grid_->ClientOrigin()) / ratio + QPointF(0.1, 0.1);
    QMouseEvent event(type, local, grid_->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(grid_, &event);
  }
  QPoint CellMiddle(int col, int row) const { return grid_->CellRect(col, row).center(); }

 private slots:
  void initTestCase() {
    expected_cell_ = qEnvironmentVariableIntValue("QUELBIX_EXPECTED_CELL_PX");
    // An unset or non-numeric variable reads as 0, so this stops the run before every size check
    // fails for the same reason.
    QVERIFY2(expected_cell_ > 0, "QUELBIX_EXPECTED_CELL_PX names the cell size in device pixels");
  }

  void init() {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    grid_ = new TDrawGrid;
    // Logical pixels. Sixteen 26-pixel cells and the fifteen lines between them take 431, which
    // leaves 4.
    grid_->setFixedSize(435, 435);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(16);
    grid_->setFont(font);
    other_ = new QLineEdit;
    layout->addWidget(grid_);
    layout->addWidget(other_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() { window_.reset(); }

  void cellSizeFollowsTheScale() {
    QCOMPARE(grid_->CellSize(), expected_cell_);
    // Cells repeat every cell size plus one pixel of line. With 39-pixel cells, cell (1, 2) starts
    // at (40, 80) and is 39 by 39.
    QCOMPARE(grid_->CellRect(1, 2), QRect(expected_cell_ + 1, 2 * (expected_cell_ + 1), expected_cell_, expected_cell_));
  }

  void paintsCellsAndOnePixelLines() {
    CellPainter painter(grid_);
    // Without the focus no dotted frame mixes with the cell colours.
    grid_->clearFocus();
    const QImage image = grid_->grab().toImage();
    QCOMPARE(painter.calls, 256);
    const QPoint origin = grid_->ClientOrigin();
    const int cell = expected_cell_;
    const QColor line(240, 240, 240);
    for (const QPoint& c : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(14, 14), QPoint(7, 9)}) {
      const QRect rect = grid_->CellRect(c.x(), c.y());
      QCOMPARE(painter.rects[c.y() * 16 + c.x()], rect);
      // The grabbed image covers the whole widget, so client coordinates have to be shifted by the
      // origin.
      const QRect on_image = rect.translated(origin);
      for (const QPoint& p : {on_image.topLeft(), on_image.bottomRight(), on_image.center()})
        QCOMPARE(image.pixelColor(p), CellColour(c.x(), c.y()));
      // QRect::right() is the last pixel inside the cell, so +1 is the line and +2 the first pixel
      // of the neighbour. The last column and row have no neighbour to check.
      if (c.x() < 15) {
        QCOMPARE(image.pixelColor(on_image.right() + 1, on_image.top()), line);
        QCOMPARE(image.pixelColor(on_image.right() + 2, on_image.top()), CellColour(c.x() + 1, c.y()));
      }
      if (c.y() < 15) {
        QCOMPARE(image.pixelColor(on_image.left(), on_image.bottom() + 1), line);
        QCOMPARE(image.pixelColor(on_image.left(), on_image.bottom() + 2), CellColour(c.x(), c.y() + 1));
      }
    }
    // Cell (0, 0) ends at pixel cell - 1, so this is the point where the first vertical and
    // horizontal lines cross.
    QCOMPARE(image.pixelColor(origin + QPoint(cell, cell)), line);
    // The 16-pixel font scales with the cells: 24 device pixels at 39-pixel cells.
    QCOMPARE(painter.font_pixels, expected_cell_ * 16 / 26);
  }

  void unfocusedCurrentCellGetsTheSelectionTextColour() {
    CellPainter painter(grid_);
    other_->setFocus();
    grid_->MoveCurrent(3, 2);
    // Paints before returning, so the pens checked next belong to the moved cell.
    grid_->Repaint();
    QCOMPARE(painter.pens[2 * 16 + 3], grid_->palette().color(QPalette::HighlightedText));
    QCOMPARE(painter.pens[0], grid_->palette().color(QPalette::Text));
  }

  void focusedCurrentCellGetsADottedFrameInside() {
    // hasFocus() needs an active window as well, hence the activation and the wait before the
    // focus is set.
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    grid_->setFocus();
    QTRY_VERIFY(grid_->hasFocus());
    CellPainter painter(grid_);
    grid_->MoveCurrent(3, 2);
    const QImage image = grid_->grab().toImage();
    QCOMPARE(painter.pens[2 * 16 + 3], grid_->palette().color(QPalette::Text));
    const QRect rect = grid_->CellRect(3, 2).translated(grid_->ClientOrigin());
    const QColor colour = CellColour(3, 2);
    const QColor inverted(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
    // The handler fills the whole cell, so an inverted dot can only have been drawn after it. The
    // frame lies one pixel inside the edge, and the next pixel along is left alone, which makes it
    // dotted. For cell (3, 2) the dot is (209, 211, 55).
    QCOMPARE(image.pixelColor(rect.left() + 1, rect.top() + 1), inverted);
    QCOMPARE(image.pixelColor(rect.left() + 2, rect.top() + 1), colour);
    QCOMPARE(image.pixelColor(rect.topLeft()), colour);
    QCOMPARE(image.pixelColor(rect.center()), colour);
  }

  // Positions are given as a number of cells and an offset, so the rows hold at any cell size.
  // With 39-pixel cells the pitch is 40: 1 and -2 give 38, the last pixel of cell 0, and 1 and -1
  // give 39, the line that still counts as cell 0.
  void mouseToCell_data() {
    QTest::addColumn<int>("cellsX");
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<int>("cellsY");
    QTest::addColumn<int>("offsetY");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("origin") << 0 << 0 << 0 << 0 << QPoint(0, 0);
    QTest::newRow("last pixel of a cell") << 1 << -2 << 1 << -2 << QPoint(0, 0);
    QTest::newRow("cell 3,5") << 3 << 2 << 5 << 2 << QPoint(3, 5);
    QTest::newRow("line right of a cell belongs to it") << 1 << -1 << 0 << 0 << QPoint(0, 0);
    QTest::newRow("bottom right cell") << 15 << 1 << 15 << 1 << QPoint(15, 15);
    QTest::newRow("past the last column") << 16 << 0 << 0 << 0 << QPoint(-1, -1);
    QTest::newRow("past the last row") << 0 << 0 << 16 << 0 << QPoint(-1, -1);
    // A plain integer division would turn -1 into column 0, so negative positions need their own
    // answer.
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
    QCOMPARE(grid_->MouseToCell(x, y), expected);
  }

  void marginLeftByAFractionalScaleIsOnNoCell() {
    const QSize client = grid_->ClientSize();
    // Sixteen cells and fifteen lines: 16 * 40 - 1 = 639 pixels for 39-pixel cells.
    const int cells_extent = 16 * (expected_cell_ + 1) - 1;
    QVERIFY(client.width() >= cells_extent);
    // With no spare pixel the last client column belongs to column 15, so there is no margin to
    // test.
    if (client.width() == cells_extent) QSKIP("no margin at this scale");
    QCOMPARE(grid_->MouseToCell(client.width() - 1, 0), QPoint(-1, -1));
  }

  // selectCalls is 0 where the key would leave the current cell as it is: the grid then does not
  // ask at all. Home and End stay in the row, the page keys stay in the column, and Ctrl takes
  // Home and End to the corners.
  void keys_data() {
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("expected");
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
    // Moved before the recorder is attached, so this preparing move is not counted.
    grid_->MoveCurrent(start.x(), start.y());
    grid_->setFocus();
    SelectRecorder recorder(grid_);
    QTest::keyClick(grid_, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), expected);
    QCOMPARE(recorder.calls.size(), selectCalls);
    if (selectCalls == 1) {
      QCOMPARE(QPoint(recorder.calls[0].col, recorder.calls[0].row), expected);
      // The old cell is still current while the signal runs, which is what gives a handler the
      // chance to refuse.
      QCOMPARE(QPoint(recorder.calls[0].col_before, recorder.calls[0].row_before), start);
      QVERIFY(recorder.calls[0].can_select_in);
    }
  }

  void selectCanRefuseTheMove() {
    connect(grid_, &TDrawGrid::selectCell, this, [](int, int, bool& can_select) { can_select = false; });
    // A refusal shows in the return value too, and the grid stays on (0, 0), where a new one
    // starts.
    QVERIFY(!grid_->MoveCurrent(4, 4));
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), QPoint(0, 0));
  }

  void typedCharactersAreReported() {
    grid_->setFocus();
    QList<QChar> typed;
    connect(grid_, &TDrawGrid::keyPress, this, [&typed](QChar& key) { typed.append(key); });
    QTest::keyClick(grid_, Qt::Key_Space);
    QTest::keyClick(grid_, Qt::Key_Return);
    QTest::keyClick(grid_, Qt::Key_A);
    QTest::keyClick(grid_, Qt::Key_Left);
    // Return arrives as character 13, A without Shift as a lower-case letter, and the arrow key
    // not at all, since it types nothing.
    QCOMPARE(typed, (QList<QChar>{QChar(32), QChar(13), QChar(u'a')}));
  }

  void tabLeavesTheGrid() {
    grid_->setFocus();
    // Moves off the starting cell, so a Tab that moved or reset the current cell would show in the
    // last check.
    grid_->MoveCurrent(2, 2);
    QTest::keyClick(grid_, Qt::Key_Tab);
    QVERIFY(other_->hasFocus());
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), QPoint(2, 2));
  }

  void escapeIsLeftToTheWindow() {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Starts out accepted, so the check passes only if the event is actively ignored. Qt offers an
    // ignored key to the parent widget next, which is how the window gets Escape.
    escape.accept();
    QApplication::sendEvent(grid_, &escape);
    QVERIFY(!escape.isAccepted());
  }

  void pressSelectsTheCellUnderThePointerEachTime() {
    SelectRecorder recorder(grid_);
    SendMouse(QEvent::MouseButtonPress, CellMiddle(6, 2), Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, CellMiddle(6, 2), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), QPoint(6, 2));
    SendMouse(QEvent::MouseButtonPress, CellMiddle(6, 2), Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, CellMiddle(6, 2), Qt::LeftButton, Qt::NoButton);
    // The second press hits the cell that is already current and still raises selectCell, unlike a
    // key that leads nowhere.
    QCOMPARE(recorder.calls.size(), 2);
    QVERIFY(grid_->hasFocus());
  }

  void dragWithTheButtonHeldMovesTheCurrentCell() {
    SelectRecorder recorder(grid_);
    QList<QPoint> moves;
    connect(grid_, &TDrawGrid::mouseMove, this, [&moves](int x, int y) { moves.append({x, y}); });
    SendMouse(QEvent::MouseButtonPress, CellMiddle(1, 1), Qt::LeftButton, Qt::LeftButton);
    // One pixel further but in the same cell, so it is reported as a move without a new selection.
    // The press and the step to (2, 3) make the two selections counted below.
    SendMouse(QEvent::MouseMove, CellMiddle(1, 1) + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, CellMiddle(2, 3), Qt::NoButton, Qt::LeftButton);
    // Outside every cell: the position is still reported, negative as it is, and the current cell
    // stays at (2, 3).
    SendMouse(QEvent::MouseMove, QPoint(-30, -30), Qt::NoButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, QPoint(-30, -30), Qt::LeftButton, Qt::NoButton);
    // No button is held any more, so the grid reports the move but does not follow it to (9, 9).
    SendMouse(QEvent::MouseMove, CellMiddle(9, 9), Qt::NoButton, Qt::NoButton);
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), QPoint(2, 3));
    QCOMPARE(recorder.calls.size(), 2);
    QCOMPARE(moves, (QList<QPoint>{CellMiddle(1, 1) + QPoint(1, 0), CellMiddle(2, 3), QPoint(-30, -30),
                                   CellMiddle(9, 9)}));
  }

  void doubleClickSelectsThenReports() {
    QSignalSpy double_clicks(grid_, &TDrawGrid::dblClick);
    SelectRecorder recorder(grid_);
    // What a real double-click delivers: press, release, double-click, release.
    SendMouse(QEvent::MouseButtonPress, CellMiddle(4, 1), Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, CellMiddle(4, 1), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(double_clicks.count(), 0);
    SendMouse(QEvent::MouseButtonDblClick, CellMiddle(4, 1), Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, CellMiddle(4, 1), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(double_clicks.count(), 1);
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), QPoint(4, 1));

    // mouseDClick wants logical widget coordinates, hence the same conversion as in SendMouse.
    // Rounding does no harm in the middle of a cell.
    QTest::mouseDClick(grid_, Qt::LeftButton, Qt::NoModifier,
                       (QPointF(CellMiddle(9, 3) + grid_->ClientOrigin()) / grid_->devicePixelRatioF()).toPoint());
    QCOMPARE(double_clicks.count(), 2);
    QCOMPARE(QPoint(grid_->Col(), grid_->Row()), QPoint(9, 3));
  }

  void repaintDrawsEveryCellBeforeReturning() {
    CellPainter painter(grid_);
    // Delivers paints still pending from showing the window, so the count after the reset comes
    // from Repaint alone.
    QCoreApplication::processEvents();
    painter.calls = 0;
    grid_->Repaint();
    // Checked without going back to the event loop: a paint that was merely scheduled would leave
    // the count at 0, and a second pass would double it.
    QCOMPARE(painter.calls, 256);
  }
};

// Widgets need a full QApplication, so this test runs only where a Qt platform plugin can start.
QTEST_MAIN(tst_TDrawGrid)
#include "tst_tdrawgrid.moc"
