// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The factor that fits the editor's design to a work area, and the command
// that saves a set from a terminal.
#include <QTest>

#include "settings/char_table.h"
#include "ui/design_scale.h"
#include "ui/terminal_command.h"

using namespace quelbix;

class tst_DesignScale : public QObject {
  Q_OBJECT

 private slots:
  // The expected scale is the smaller of (area - frame) / design for width and height, kept
  // between 0.6 and 1. For 400 x 1000 the width gives (400 - 10) / 491, while the height gives
  // more than 1.
  void fittingScale_data() {
    QTest::addColumn<QSize>("workArea");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<double>("scale");
    const QSize design_frame(16, 38), no_frame(0, 0);
    QTest::newRow("1600x1200: the design") << QSize(1600, 1200) << design_frame << 1.0;
    QTest::newRow("design and frame exactly") << QSize(507, 768) << design_frame << 1.0;
    QTest::newRow("one pixel short") << QSize(507, 767) << design_frame << 729.0 / 730;
    QTest::newRow("1920x1080 at 1.5, no frame") << QSize(1280, 720) << no_frame << 720.0 / 730;
    QTest::newRow("1366x700, frame not yet known") << QSize(1366, 700) << design_frame << 662.0 / 730;
    QTest::newRow("1280x1024 at 2") << QSize(640, 512) << QSize(4, 30) << 482.0 / 730;
    QTest::newRow("narrow: the width decides") << QSize(400, 1000) << QSize(10, 30) << 390.0 / 491;
    QTest::newRow("never below 0.6") << QSize(640, 300) << design_frame << 0.6;
    // 20 - 38 is negative, and the lower bound still holds.
    QTest::newRow("a frame larger than the area") << QSize(20, 20) << design_frame << 0.6;
  }

  void fittingScale() {
    QFETCH(QSize, workArea);
    QFETCH(QSize, frame);
    QFETCH(double, scale);
    // QCOMPARE compares doubles with a tolerance, so the quotient need not match to the last bit.
    QCOMPARE(FittingScale(workArea, frame, QSize(491, 730)), scale);
  }

  // Each number rounds on its own, half away from zero.
  void scaledRect() {
    // 386 * 700 / 730 is 370.1 and 52 * 700 / 730 is 49.9, hence 370 and 50.
    QCOMPARE(Scaled(QRect(386, 52, 72, 25), 700.0 / 730), QRect(370, 50, 69, 24));
    // 0.5 becomes 1, 244.5 becomes 245 and 29.5 becomes 30; rounding to even would give 0, 244 and
    // 30.
    QCOMPARE(Scaled(QRect(1, 1, 489, 59), 0.5), QRect(1, 1, 245, 30));
    QCOMPARE(Scaled(QSize(491, 730), 1.0), QSize(491, 730));
  }

  void terminalSaveCommand_data() {
    QTest::addColumn<QByteArray>("entries");  // value=flag changes to the default set, or "none"
    QTest::addColumn<QString>("command");
    QTest::newRow("the built-in set") << QByteArray("") << "sudo quelbix --defaults";
    QTest::newRow("one more value") << QByteArray("0=1") << "sudo quelbix --set 0,9-10,13,32-126";
    QTest::newRow("a stored 2 counts as allowed")
        << QByteArray("0=2 255=1") << "sudo quelbix --set 0,9-10,13,32-126,255";
    // Taking 65 out splits the run 32-126 in two.
    QTest::newRow("a value less") << QByteArray("65=0") << "sudo quelbix --set 9-10,13,32-64,66-126";
    QTest::newRow("nothing allowed") << QByteArray("none") << "sudo quelbix --set none";
  }

  void terminalSaveCommand() {
    QFETCH(QByteArray, entries);
    QFETCH(QString, command);
    CharTable table = DefaultSet();
    if (entries == "none") table.fill(0);
    for (const QByteArray& entry : entries.split(' ')) {
      // Skips "none", which the fill above has handled, and the one empty piece that splitting an
      // empty text yields.
      if (!entry.contains('=')) continue;
      table[entry.split('=')[0].toUInt()] = static_cast<std::uint8_t>(entry.split('=')[1].toUInt());
    }
    QCOMPARE(TerminalSaveCommand(table), command);
    QCOMPARE(TerminalSaveAdvice(table), QStringLiteral("To save the same set from a terminal, run:\n") + command);
  }
};

// No widgets or screen are needed, so this runs without a GUI application.
QTEST_GUILESS_MAIN(tst_DesignScale)
#include "tst_designscale.moc"
