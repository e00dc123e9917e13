// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor on a screen too low for its design (two_screens.json: a
// 1366x700 laptop beside a 1600x1200 desktop, no window frames): the whole
// design is scaled by 700/730, the fonts and cells with it, and a move to
// the other screen brings back the design itself.
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "ui_test_support.h"
#include "window_fixture.h"

using namespace quelbix;
using namespace quelbix::test;

namespace {

QScreen* ScreenNamed(const char* name) {
  for (QScreen* screen : QGuiApplication::screens())
    if (screen->name() == QLatin1String(name)) return screen;
  return nullptr;
}

int FontPixels(const QWidget* widget) { return QFontInfo(widget->font()).pixelSize(); }

}  // namespace

class tst_EditorWindowFit : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SettingsSandbox> sandbox_;
  std::unique_ptr<EditorWindow> window_;

  // Waits until the window has the size and lies on the screen's work area.
  bool FitsOn(QScreen* screen, QSize size) {
    return QTest::qWaitFor([&] {
      return window_->size() == size && window_->screen() == screen &&
             screen->availableGeometry().contains(window_->frameGeometry());
    });
  }

  void MoveTo(const char* screen) {
    QScreen* target = ScreenNamed(screen);
    QVERIFY(target);
    window_->setScreen(target);
  }

  // The 16 cells and their lines lie inside the grid; the line right of a
  // cell is one pixel wide.
  void ExpectCells(int cell) {
    ByteGrid* grid = Grid(window_.get());
    QCOMPARE(grid->deviceCellSize(), cell);
    const QRect last = grid->cellRect(15, 15);
    QVERIFY(last.right() < grid->clientSize().width() && last.bottom() < grid->clientSize().height());
    const QImage image = grid->grab().toImage();
    const QPoint origin = grid->clientOrigin();
    const int y = origin.y() + cell - 4;
    QCOMPARE(image.pixelColor(origin.x() + cell - 1, y), QColor(255, 0, 0));
    QCOMPARE(image.pixelColor(origin.x() + cell, y), QColor(240, 240, 240));
    QCOMPARE(image.pixelColor(origin.x() + cell + 1, y), QColor(255, 0, 0));
  }

 private slots:
  void initTestCase() { QVERIFY2(ScreenNamed("Laptop") && ScreenNamed("Desktop"), "runs with two_screens.json"); }

  // First shown on the laptop.
  void init() {
    sandbox_ = std::make_unique<SettingsSandbox>();
    window_ = std::make_unique<EditorWindow>();
    window_->setScreen(ScreenNamed("Laptop"));
    window_->model().load(LoadSettings());
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }

  void cleanup() {
    window_.reset();
    sandbox_.reset();
  }

  void fitsTheLowScreen() {
    QVERIFY(FitsOn(ScreenNamed("Laptop"), QSize(471, 700)));
    QCOMPARE(window_->minimumSize(), QSize(471, 700));
    // Centred across, top to bottom down.
    QCOMPARE(window_->pos(), QPoint((1366 - 471) / 2, 0));
  }

  void controlsAtTheScaledDesign_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("expected");  // empty: only the place counts
    QTest::newRow("introPanel") << "introPanel" << QRect(0, 0, 471, 58);
    QTest::newRow("gridPanel") << "gridPanel" << QRect(0, 58, 471, 560);
    QTest::newRow("commandPanel") << "commandPanel" << QRect(0, 618, 471, 82);
    QTest::newRow("usageText") << "usageText" << QRect(1, 1, 469, 56);
    QTest::newRow("gridHelpText") << "gridHelpText" << QRect(1, 1, 469, 69);
    QTest::newRow("byteGrid") << "byteGrid" << QRect(22, 76, 417, 417);
    QTest::newRow("readoutLabel") << "readoutLabel" << QRect(22, 502, 0, 0);
    QTest::newRow("allowedLegend") << "allowedLegend" << QRect(107, 529, 112, 18);
    QTest::newRow("notAllowedLegend") << "notAllowedLegend" << QRect(244, 529, 122, 18);
    QTest::newRow("visitLabel") << "visitLabel" << QRect(12, 8, 176, 18);
    QTest::newRow("websiteLink") << "websiteLink" << QRect(192, 8, 0, 0);
    QTest::newRow("defaultsButton") << "defaultsButton" << QRect(28, 50, 69, 24);
    QTest::newRow("revertButton") << "revertButton" << QRect(143, 50, 69, 24);
    QTest::newRow("saveButton") << "saveButton" << QRect(256, 50, 69, 24);
    QTest::newRow("closeButton") << "closeButton" << QRect(370, 50, 69, 24);
  }

  void controlsAtTheScaledDesign() {
    QFETCH(QString, control);
    QFETCH(QRect, expected);
    QVERIFY(FitsOn(ScreenNamed("Laptop"), QSize(471, 700)));
    const QWidget* widget = Control(window_.get(), control.toLatin1().constData());
    QVERIFY(widget);
    if (expected.isEmpty())
      QCOMPARE(widget->pos(), expected.topLeft());
    else
      QCOMPARE(widget->geometry(), expected);
  }

  // 16 pixels become 15; 26-pixel cells would be 25 but the lines stay one
  // pixel wide, so 24 is what fits the grid.
  void fontsAndCellsScale() {
    QVERIFY(FitsOn(ScreenNamed("Laptop"), QSize(471, 700)));
    for (const char* name : {"byteGrid", "readoutLabel", "allowedLegend", "websiteLink", "usageText", "saveButton"})
      QCOMPARE(FontPixels(Control(window_.get(), name)), 15);
    QCOMPARE(FontPixels(window_.get()), 15);
    QCOMPARE(Control(window_.get(), "websiteLink")->size(), Control(window_.get(), "websiteLink")->sizeHint());
    ExpectCells(24);
  }

  // Wider than its smallest size, the window keeps the proportion.
  void anotherScreenBringsBackTheDesign() {
    QVERIFY(FitsOn(ScreenNamed("Laptop"), QSize(471, 700)));
    MoveTo("Desktop");
    QVERIFY(FitsOn(ScreenNamed("Desktop"), QSize(491, 730)));
    QCOMPARE(window_->minimumSize(), QSize(491, 730));
    QCOMPARE(FontPixels(window_.get()), 16);
    QCOMPARE(FontPixels(Grid(window_.get())), 16);
    QCOMPARE(Grid(window_.get())->geometry(), QRect(23, 79, 435, 435));
    ExpectCells(26);
    window_->resize(591, 900);
    MoveTo("Laptop");
    QVERIFY(FitsOn(ScreenNamed("Laptop"), QSize(567, 700)));
  }
};

QTEST_MAIN(tst_EditorWindowFit)
#include "tst_editorwindow_fit.moc"
