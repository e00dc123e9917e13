// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor window: layout and resizing, texts, fonts, focus, keyboard and
// mouse on the grid, the position readout and the painted cells.
#include <QAccessible>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "ui/readout_label.h"
#include "ui_test_support.h"
#include "window_fixture.h"

using namespace quelbix;
using namespace quelbix::test;

// Each test, and each row of a test with a _data partner, starts from a newly opened window: the
// default set is loaded, cell 0 is current and the grid has the focus.
class tst_EditorWindow : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SettingsSandbox> sandbox_;
  std::unique_ptr<EditorWindow> window_;

  ReadoutLabel* Readout() const { return Control<ReadoutLabel>(window_.get(), "readoutLabel"); }

  // Darker than Qt::green, which is (0, 255, 0). The legend boxes and the grid cells are checked
  // against the same two colours, so the legend has to match what it explains.
  static QColor Green() { return QColor(0, 128, 0); }
  static QColor Red() { return QColor(255, 0, 0); }

 private slots:
  void init() {
    sandbox_ = std::make_unique<SettingsSandbox>();
    window_ = OpenEditor();
    QVERIFY(window_);
  }

  void cleanup() {
    window_.reset();
    sandbox_.reset();
  }

  // Crosses four window sizes with fifteen controls. Positions are relative to the parent widget,
  // so a button's y of 52 counts from the top of its panel. The panel heights 61, h - 147 and 86
  // add up to h.
  void geometry_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("expected");
    struct Size {
      const char* name;
      int w, h, grid, label2, label3, defaults, revert, save, close;
    };
    // The numbers after w and h are left edges. They fit a centre that keeps its share of the
    // width: the grid's centre, 23 + 217 = 240 of 491, becomes 240 * 591 / 491 = 289 of 591, so
    // its left edge is 289 - 217 = 72. Extra height moves none of them, as the "taller" row shows.
    const Size sizes[] = {{"design", 491, 730, 23, 112, 254, 29, 149, 267, 386},
                          {"wider by 100", 591, 730, 72, 147, 319, 42, 187, 329, 472},
                          {"taller", 491, 900, 23, 112, 254, 29, 149, 267, 386},
                          {"800x1000", 800, 1000, 174, 219, 453, 70, 265, 458, 652}};
    for (const Size& s : sizes) {
      const auto row = [&](const char* control, QRect rect) {
        QTest::addRow("%s %s", s.name, control) << QSize(s.w, s.h) << QString(control) << rect;
      };
      row("introPanel", QRect(0, 0, s.w, 61));
      row("gridPanel", QRect(0, 61, s.w, s.h - 147));
      row("commandPanel", QRect(0, s.h - 86, s.w, 86));
      row("usageText", QRect(1, 1, s.w - 2, 59));
      row("gridHelpText", QRect(1, 1, s.w - 2, 72));
      row("byteGrid", QRect(s.grid, 79, 435, 435));
      row("allowedLegend", QRect(s.label2, 552, 117, 19));
      row("notAllowedLegend", QRect(s.label3, 552, 127, 19));
      row("visitLabel", QRect(12, 8, 184, 19));
      row("defaultsButton", QRect(s.defaults, 52, 72, 25));
      row("revertButton", QRect(s.revert, 52, 72, 25));
      row("saveButton", QRect(s.save, 52, 72, 25));
      row("closeButton", QRect(s.close, 52, 72, 25));
      // Sized to their text: only their place is fixed.
      row("readoutLabel", QRect(s.grid, 524, 0, 0));
      row("websiteLink", QRect(200, 8, 0, 0));
    }
  }

  void geometry() {
    QFETCH(QSize, client);
    QFETCH(QString, control);
    QFETCH(QRect, expected);
    window_->resize(client);
    QCOMPARE(window_->size(), client);
    QWidget* widget = Control(window_.get(), control.toLatin1().constData());
    QVERIFY(widget);
    if (expected.isEmpty())
      QCOMPARE(widget->pos(), expected.topLeft());
    else
      QCOMPARE(widget->geometry(), expected);
  }

  void cannotBeMadeSmallerThanTheDesignSize() {
    QCOMPARE(window_->minimumSize(), QSize(491, 730));
    // Both sides are below the minimum, so both must be held: 300 becomes 491 and 500 becomes 730.
    window_->resize(300, 500);
    QCOMPARE(window_->size(), QSize(491, 730));
  }

  void centredWhenFirstShown() {
    const QRect work_area = window_->screen()->availableGeometry();
    // The work area need not start at 0, 0, so its corner is added to half of the room left over:
    // a width of 1920 leaves (1920 - 491) / 2 = 714 on the left.
    const QPoint centred(work_area.left() + (work_area.width() - 491) / 2,
                         work_area.top() + (work_area.height() - 730) / 2);
    // A fractional scale may round the position to the next device pixel.
    QVERIFY2((window_->pos() - centred).manhattanLength() <= 2,
             qPrintable(QString("%1,%2").arg(window_->x()).arg(window_->y())));
    QVERIFY(work_area.contains(window_->geometry()));
  }

  void caption() {
    // Just the start of the title and one later phrase are compared, so whatever else the title
    // holds may change without breaking this test.
    QVERIFY(window_->windowTitle().startsWith(QStringLiteral("Quelbiron ")));
    QVERIFY(window_->windowTitle().contains(QStringLiteral("Vorantic, Inc.")));
  }

  void texts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("usageText") << "usageText"
                               << "Use this utility to strip unwanted characters from a file.\n"
                                  "This program is intended to be run from the command line.\n"
                                  "Syntax: Quelbix Filename";
    QTest::newRow("gridHelpText") << "gridHelpText"
                                  << "Use the editor below to select the hexadecimal values of\n"
                                     "characters that will be allowed in the resulting file.\n"
                                     "Use double-click, space, or Enter to toggle values.";
    // The blanks are part of the label text and are compared as well; the accessible name of the
    // same label leaves them out.
    QTest::newRow("allowedLegend") << "allowedLegend"
                                   << "      Allowed      ";
    QTest::newRow("notAllowedLegend") << "notAllowedLegend"
                                      << "    Not Allowed    ";
    QTest::newRow("visitLabel") << "visitLabel"
                                << "Visit Vorantic, Inc. at:";
    QTest::newRow("websiteLink") << "websiteLink"
                                 << "https://www.vorantic.example/";
    QTest::newRow("defaultsButton") << "defaultsButton"
                                    << "Defaults";
    QTest::newRow("revertButton") << "revertButton"
                                  << "Revert";
    QTest::newRow("saveButton") << "saveButton"
                                << "Save";
    QTest::newRow("closeButton") << "closeButton"
                                 << "Close";
  }

  void texts() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    // Looked up as a plain QObject because the three kinds of control have different text
    // accessors. The last branch uses its cast without a check, so each row must name a text edit,
    // a label or a push button.
    QObject* widget = Control<QObject>(window_.get(), control.toLatin1().constData());
    QVERIFY(widget);
    if (auto* memo = qobject_cast<QTextEdit*>(widget))
      QCOMPARE(memo->toPlainText(), text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
      QCOMPARE(label->text(), text);
    else
      QCOMPARE(qobject_cast<QPushButton*>(widget)->text(), text);
  }

  void startsWithAnEmptyReadoutAndTheLinkHint() {
    // Cell 0 is current from the start, yet nothing has been pointed at or selected, so the
    // readout is still empty.
    QCOMPARE(Readout()->text(), QString());
    QCOMPARE(Control(window_.get(), "websiteLink")->toolTip(), QStringLiteral("https://www.vorantic.example/"));
    QCOMPARE(Control(window_.get(), "websiteLink")->cursor().shape(), Qt::PointingHandCursor);
    // Not stretched beyond its text, so the hand cursor and the click area end where the link
    // ends.
    QCOMPARE(Control(window_.get(), "websiteLink")->size(), Control(window_.get(), "websiteLink")->sizeHint());
    QCOMPARE(Grid(window_.get())->cursor().shape(), Qt::CrossCursor);
  }

  void accessibleNames_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("role");
    QTest::newRow("Defaults") << "defaultsButton"
                              << "Defaults"
                              << "Restores the built-in set and deletes the settings file" << int(QAccessible::Button);
    QTest::newRow("Revert") << "revertButton"
                            << "Revert"
                            << "Returns to the set as last loaded or saved" << int(QAccessible::Button);
    QTest::newRow("Save") << "saveButton"
                          << "Save"
                          << "Stores the set in the settings file" << int(QAccessible::Button);
    QTest::newRow("Close") << "closeButton"
                           << "Close"
                           << "Closes the editor, asking first when there are unsaved changes"
                           << int(QAccessible::Button);
    QTest::newRow("link") << "websiteLink"
                          << "Vorantic web site"
                          << "Opens https://www.vorantic.example/ in the web browser" << int(QAccessible::Link);
    QTest::newRow("usage text") << "usageText"
                                << "What this utility does"
                                << "Explains that the utility strips unwanted characters from a file and is meant "
                                   "to be run from the command line as: Quelbix Filename"
                                << int(QAccessible::EditableText);
    QTest::newRow("grid help text") << "gridHelpText"
                                    << "How to use the grid"
                                    << "Explains the grid below: select the hexadecimal values of the characters "
                                       "allowed in the stripped file, and toggle a value with a double-click, Space "
                                       "or Enter"
                                    << int(QAccessible::EditableText);
    // The words alone, whatever padding the visible text keeps.
    QTest::newRow("Allowed legend") << "allowedLegend"
                                    << "Allowed"
                                    << "The colour of the cells of allowed values: green"
                                    << int(QAccessible::StaticText);
    QTest::newRow("Not allowed legend") << "notAllowedLegend"
                                        << "Not allowed"
                                        << "The colour of the cells of values that are not allowed: red"
                                        << int(QAccessible::StaticText);
  }

  void accessibleNames() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(int, role);
    QAccessibleInterface* widget =
        QAccessible::queryAccessibleInterface(Control(window_.get(), control.toLatin1().constData()));
    QVERIFY(widget);
    QCOMPARE(widget->text(QAccessible::Name), name);
    QCOMPARE(widget->text(QAccessible::Description), description);
    QCOMPARE(int(widget->role()), role);
  }

  void fonts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("text");
    // Data functions run before init(), when there is no window, so the theme's colours come from
    // the application palette. Controls with colours of their own have them written out.
    const QColor window_text = QApplication::palette().color(QPalette::WindowText);
    QTest::newRow("window") << "EditorWindow"
                            << "Tahoma" << false << window_text;
    QTest::newRow("usageText") << "usageText"
                               << "Tahoma" << false << QApplication::palette().color(QPalette::Text);
    QTest::newRow("gridHelpText") << "gridHelpText"
                                  << "Tahoma" << false << QApplication::palette().color(QPalette::Text);
    QTest::newRow("visitLabel") << "visitLabel"
                                << "Tahoma" << false << window_text;
    QTest::newRow("saveButton") << "saveButton"
                                << "Tahoma" << false << QApplication::palette().color(QPalette::ButtonText);
    QTest::newRow("readoutLabel") << "readoutLabel"
                                  << "Arial" << false << window_text;
    QTest::newRow("allowedLegend") << "allowedLegend"
                                   << "Tahoma" << false << QColor(Qt::white);
    QTest::newRow("notAllowedLegend") << "notAllowedLegend"
                                      << "Tahoma" << false << QColor(Qt::white);
    QTest::newRow("websiteLink") << "websiteLink"
                                 << "Verdana" << true << QColor(0, 0, 255);
    QTest::newRow("byteGrid") << "byteGrid"
                              << "Courier New" << false << QColor(Qt::white);
  }

  void fonts() {
    QFETCH(QString, control);
    QFETCH(QString, family);
    QFETCH(bool, underline);
    QFETCH(QColor, text);
    const QWidget* widget =
        control == "EditorWindow" ? window_.get() : Control(window_.get(), control.toLatin1().constData());
    QVERIFY(widget);
    // family() is the family asked for, which holds even where the font is not installed.
    // QFontInfo on the next line describes the font really in use, so the 16 pixels are the actual
    // size.
    QCOMPARE(widget->font().family(), family);
    QCOMPARE(QFontInfo(widget->font()).pixelSize(), 16);
    QCOMPARE(widget->font().underline(), underline);
    QCOMPARE(widget->font().bold(), false);
    // Widgets of different kinds draw their text with different palette roles; reading the wrong
    // one would compare a colour the widget does not use for its text.
    const QPalette::ColorRole role = qobject_cast<const QTextEdit*>(widget) || control == "byteGrid" ? QPalette::Text
                                     : qobject_cast<const QPushButton*>(widget) ? QPalette::ButtonText
                                                                                : QPalette::WindowText;
    QCOMPARE(widget->palette().color(role), text);
  }

  void legendBoxes_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QColor>("background");
    QTest::newRow("Allowed") << "allowedLegend" << Green();
    QTest::newRow("Not Allowed") << "notAllowedLegend" << Red();
  }

  void legendBoxes() {
    QFETCH(QString, control);
    QFETCH(QColor, background);
    QWidget* label = Control(window_.get(), control.toLatin1().constData());
    const QImage image = label->grab().toImage();
    QCOMPARE(image.pixelColor(0, 0), background);
    QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), background);
    bool has_white = false;
    // Stops at the first pure white pixel. The loops run over the image's own size, which on a
    // scaled screen is larger than the label's.
    for (int y = 0; y < image.height() && !has_white; ++y)
      for (int x = 0; x < image.width() && !has_white; ++x) has_white = image.pixelColor(x, y) == QColor(Qt::white);
    QVERIFY(has_white);
  }

  void memos_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("usageText") << "usageText";
    QTest::newRow("gridHelpText") << "gridHelpText";
  }

  void memos() {
    QFETCH(QString, control);
    auto* memo = Control<QTextEdit>(window_.get(), control.toLatin1().constData());
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->frameShape(), QFrame::NoFrame);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->lineWrapMode(), QTextEdit::WidgetWidth);
    // A text edit is a scroll area: the mouse cursor and the background belong to its viewport,
    // not to the frame around it.
    QCOMPARE(memo->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(memo->viewport()->palette().color(memo->viewport()->backgroundRole()),
             window_->palette().color(QPalette::Window));
    int blocks = 0;
    // Each line of the text is a block with its own alignment, so centring has to hold for the
    // three of them separately. The mask drops the vertical flags.
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next(), ++blocks)
      QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(blocks, 3);
    // Escape and Enter stay in the memo: nothing is clicked, nothing closes.
    QSignalSpy closes(Control<QPushButton>(window_.get(), "closeButton"), &QPushButton::clicked);
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Escape);
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(closes.count(), 0);
    QVERIFY(window_->isVisible());
    // Three lines have two line breaks; a third would mean that Return had been typed into the
    // text.
    QCOMPARE(memo->toPlainText().count('\n'), 2);
  }

  void tabOrder() {
    QCOMPARE(QApplication::focusWidget(), Grid(window_.get()));
    // Starts and ends at the grid, so the backward round below can start from the same place. The
    // grid help comes before the usage text, although the usage text stands higher in the window.
    const QStringList cycle = {"gridHelpText", "usageText",   "defaultsButton", "revertButton",
                               "saveButton",   "closeButton", "byteGrid"};
    for (const QString& name : cycle) {
      // Sent to the widget that has the focus at that moment, so a text that kept Tab for itself
      // would stop the round.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    const QStringList back = {"closeButton", "saveButton",   "revertButton", "defaultsButton",
                              "usageText",   "gridHelpText", "byteGrid"};
    for (const QString& name : back) {
      // Qt delivers Shift+Tab as a key of its own, Key_Backtab, with Shift still set.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    // NoFocus rules out clicks as well as Tab, so clicking a legend or the link leaves the
    // keyboard with the control that had it.
    for (const char* name : {"gridPanel", "introPanel", "commandPanel", "visitLabel", "allowedLegend",
                             "notAllowedLegend", "websiteLink", "readoutLabel"})
      QCOMPARE(Control(window_.get(), name)->focusPolicy(), Qt::NoFocus);
  }

  // Plain Escape closes from the grid and from a button; with Shift or Ctrl, or inside a text, it
  // must not.
  void escape_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    QTest::newRow("grid") << "byteGrid" << int(Qt::NoModifier) << true;
    QTest::newRow("button") << "saveButton" << int(Qt::NoModifier) << true;
    QTest::newRow("grid, Shift") << "byteGrid" << int(Qt::ShiftModifier) << false;
    QTest::newRow("grid, Ctrl") << "byteGrid" << int(Qt::ControlModifier) << false;
    QTest::newRow("memo") << "usageText" << int(Qt::NoModifier) << false;
  }

  void escape() {
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    QSignalSpy close_clicks(Control<QPushButton>(window_.get(), "closeButton"), &QPushButton::clicked);
    QWidget* target = Control(window_.get(), focus.toLatin1().constData());
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
    // Escape has to work through the Close button, so its click is counted besides the window
    // vanishing. The set is unmodified, so no question about unsaved changes comes between.
    QCOMPARE(close_clicks.count(), closes ? 1 : 0);
    QCOMPARE(window_->isVisible(), !closes);
  }

  void enterOnTheGridTogglesAndClicksNoButton() {
    // A spy is a QObject and cannot be copied, so the list holds shared pointers.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (const char* name : {"defaultsButton", "revertButton", "saveButton", "closeButton"})
      spies.append(std::make_shared<QSignalSpy>(Control<QPushButton>(window_.get(), name), &QPushButton::clicked));
    QTest::keyClick(Grid(window_.get()), Qt::Key_Return);
    for (const auto& spy : spies) QCOMPARE(spy->count(), 0);
    QCOMPARE(int(window_->model().table()[0]), 1);
  }

  void enterOnAFocusedButtonClicksIt() {
    auto* revert = Control<QPushButton>(window_.get(), "revertButton");
    QSignalSpy clicks(revert, &QPushButton::clicked);
    revert->setFocus();
    QTest::keyClick(revert, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
  }

  // The flag goes from 0 to 1 and from 1 to 0, while a 2 first drops to 1. The last two rows type
  // ordinary characters, which leave it as it was.
  void toggle_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("after");
    QTest::newRow("space, allowed") << 65 << 1 << "space" << 0;
    QTest::newRow("space, not allowed") << 0 << 0 << "space" << 1;
    QTest::newRow("enter") << 200 << 0 << "enter" << 1;
    QTest::newRow("keypad enter") << 200 << 0 << "keypad enter" << 1;
    QTest::newRow("double-click") << 66 << 1 << "double-click" << 0;
    QTest::newRow("double-click, flag 2") << 67 << 2 << "double-click" << 1;
    QTest::newRow("space, flag 2") << 67 << 2 << "space" << 1;
    QTest::newRow("other character") << 65 << 1 << "a" << 1;
    QTest::newRow("digit") << 65 << 1 << "0" << 1;
  }

  void toggle() {
    QFETCH(int, value);
    QFETCH(int, before);
    QFETCH(QString, input);
    QFETCH(int, after);
    ByteGrid* grid = Grid(window_.get());
    CharTable start = DefaultSet();
    start[value] = static_cast<std::uint8_t>(before);
    // Loading makes this flag the unmodified state, so a 2 that becomes 1 counts as a change
    // although its colour stays green.
    window_->model().load(start);
    const int col = value % 16;
    const int row = value / 16;
    if (input == "double-click") {
      // The double-click has to make the cell current by itself; the keys act on the current cell
      // and need it selected first.
      DoubleClick(grid, CellPoint(grid, col, row));
    } else {
      grid->selectCell(col, row);
      if (input == "space") QTest::keyClick(grid, Qt::Key_Space);
      if (input == "enter") QTest::keyClick(grid, Qt::Key_Return);
      if (input == "keypad enter") QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
      // One-letter inputs are typed as they are; the named ones are longer and were handled above.
      if (input.size() == 1) QTest::keyClick(grid, input[0].toLatin1());
    }
    QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), QPoint(col, row));
    QCOMPARE(int(window_->model().table()[value]), after);
    QCOMPARE(window_->model().isModified(), after != before);
    // The repaint happened before the handler returned.
    const QImage image = grid->grab().toImage();
    // cellRect() counts from the inside of the border; adding clientOrigin() turns it into a place
    // in the image of the whole widget.
    const QRect cell = grid->cellRect(col, row).translated(grid->clientOrigin());
    // Sampled below the label and inside the focus frame.
    QCOMPARE(image.pixelColor(cell.right() - 3, cell.bottom() - 3), after != 0 ? Green() : Red());
  }

  void toggleTwiceRestoresTheTable() {
    ByteGrid* grid = Grid(window_.get());
    grid->selectCell(1, 4);
    QTest::keyClick(grid, Qt::Key_Space);
    QVERIFY(window_->model().isModified());
    QTest::keyClick(grid, Qt::Key_Space);
    QVERIFY(!window_->model().isModified());
  }

  void doubleClickOnNoCellTogglesTheCurrentCell() {
    ByteGrid* grid = Grid(window_.get());
    grid->selectCell(2, 4);
    const QString readout = Readout()->text();
    // The sunken border is on no cell.
    DoubleClick(grid, QPoint(1, 1));
    // 0x42 is column 2, row 4. It was allowed and is now 0, so the double-click acted on the
    // current cell without moving it.
    QCOMPARE(int(window_->model().table()[0x42]), 0);
    QCOMPARE(QPoint(grid->currentColumn(), grid->currentRow()), QPoint(2, 4));
    QCOMPARE(Readout()->text(), readout);
  }

  // The caption is the text the label holds, shown is what shownText() makes of it, and lines is
  // how many text lines the label's height must fit. A caption holds the value in hexadecimal, in
  // three decimal digits and as a character in quotes.
  void readouts_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("lines");
    QTest::newRow("65") << 65 << "0x41  065  'A'"
                        << "0x41  065  'A'" << 1;
    // The character is itself a quote and appears doubled, which makes four with the pair around
    // it.
    QTest::newRow("39") << 39 << "0x27  039  ''''"
                        << "0x27  039  ''''" << 1;
    QTest::newRow("233") << 233 << QString::fromUtf8("0xE9  233  'é'") << QString::fromUtf8("0xE9  233  'é'") << 1;
    QTest::newRow("255") << 255 << QString::fromUtf8("0xFF  255  'ÿ'") << QString::fromUtf8("0xFF  255  'ÿ'") << 1;
    // The zero character is added by concatenation, because inside a literal it would end the
    // text. The caption keeps it and the closing quote, whereas the shown text stops before it.
    QTest::newRow("0 ends the text") << 0 << QString("0x00  000  '") + QChar(u'\0') + "'"
                                     << "0x00  000  '" << 1;
    QTest::newRow("38") << 38 << "0x26  038  '&'"
                        << "0x26  038  '&'" << 1;
    QTest::newRow("10") << 10 << "0x0A  010  '\n'"
                        << "0x0A  010  '\n'" << 2;
    // A carriage return is shown as a line feed, so this takes two lines like value 10.
    QTest::newRow("13") << 13 << "0x0D  013  '\r'"
                        << "0x0D  013  '\n'" << 2;
    QTest::newRow("9") << 9 << "0x09  009  '\t'"
                       << "0x09  009  '\t'" << 1;
    QTest::newRow("128") << 128 << QString("0x80  128  '") + QChar(0x80) + "'"
                         << QString("0x80  128  '") + QChar(0x80) + "'" << 1;
    QTest::newRow("160") << 160 << QString("0xA0  160  '") + QChar(0xA0) + "'"
                         << QString("0xA0  160  '") + QChar(0xA0) + "'" << 1;
  }

  void readouts() {
    QFETCH(int, value);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QFETCH(int, lines);
    ByteGrid* grid = Grid(window_.get());
    const int col = value % 16;
    const int row = value / 16;
    // By selection (the current cell starts at 0, so move away first)...
    grid->selectCell((col + 1) % 16, row);
    grid->selectCell(col, row);
    QCOMPARE(Readout()->text(), caption);
    QCOMPARE(ReadoutLabel::shownText(Readout()->text()), shown);
    const int line_height = Readout()->fontMetrics().height();
    // The height must hold the wanted lines but not one more, which leaves some room for a margin
    // without fixing its size.
    QVERIFY(Readout()->height() >= lines * line_height);
    QVERIFY(Readout()->height() < (lines + 1) * line_height);
    // ...and by the pointer.
    grid->selectCell((col + 1) % 16, (row + 1) % 16);
    MovePointer(grid, CellPoint(grid, col, row));
    QCOMPARE(Readout()->text(), caption);
    QCOMPARE(grid->currentColumn(), (col + 1) % 16);
  }

  void readoutDrawsAmpersandAsMnemonicAndTabsAtStops() {
    ReadoutLabel* position = Readout();
    const QFontMetrics metrics = position->fontMetrics();
    position->setText(QStringLiteral("0x26  038  '&'"));
    // The ampersand acts as a mnemonic mark: it disappears and underlines the next character, here
    // the closing quote. So the width must be that of the text without it.
    QCOMPARE(position->width(), metrics.size(ReadoutLabel::kDrawFlags, QStringLiteral("0x26  038  ''")).width());
    const QImage underlined = position->grab().toImage();
    position->setText(QStringLiteral("0x26  038  ''"));
    // The visible characters and the width are the same, so the underline is what has to make the
    // images differ.
    QVERIFY(underlined != position->grab().toImage());
    position->setText(QStringLiteral("0x09  009  '\t'"));
    QVERIFY(position->width() > metrics.horizontalAdvance(QStringLiteral("0x09  009  ' '")));
  }

  void readoutKeepsItsTextOffTheCells() {
    ByteGrid* grid = Grid(window_.get());
    MovePointer(grid, CellPoint(grid, 1, 4));
    QCOMPARE(Readout()->text(), QStringLiteral("0x41  065  'A'"));
    // Held button, pointer dragged off the grid: still moves, on no cell.
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, CellPoint(grid, 1, 4));
    // Built by hand to keep the button down: a move has no button of its own, but the left one is
    // in the set of held buttons. The point (-20, -20) lies outside the grid.
    QMouseEvent outside(QEvent::MouseMove, QPointF(-20, -20), grid->mapToGlobal(QPointF(-20, -20)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &outside);
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, CellPoint(grid, 1, 4));
    QCOMPARE(Readout()->text(), QStringLiteral("0x41  065  'A'"));
    // Nor does the margin that a fractional scale leaves right of the cells.
    const QSize client = grid->clientSize();
    // Sixteen cells with one-pixel lines between them take 16 * (size + 1) - 1 pixels; with a size
    // of 26 that is 431. The check runs just where the client area is wider than that.
    if (client.width() > 16 * (grid->deviceCellSize() + 1) - 1) {
      // The client origin and size are in device pixels, while the pointer needs widget
      // coordinates, hence the division by the ratio.
      const QPointF margin = QPointF(grid->clientOrigin() + QPoint(client.width() - 1, 5)) / grid->devicePixelRatioF();
      QCOMPARE(grid->cellAt(grid->clientPoint(margin).x(), grid->clientPoint(margin).y()), QPoint(-1, -1));
      MovePointer(grid, margin.toPoint());
      QCOMPARE(Readout()->text(), QStringLiteral("0x41  065  'A'"));
    }
    // A toggle does not change it either.
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(Readout()->text(), QStringLiteral("0x41  065  'A'"));
  }

  void keyMoveSetsTheReadoutUnderARestingPointer() {
    ByteGrid* grid = Grid(window_.get());
    MovePointer(grid, CellPoint(grid, 9, 9));
    QCOMPARE(Readout()->text(), ReadoutOf(0x99));
    // The readout follows whichever came last, the pointer or the keys. The key starts from the
    // current cell 0, not from 0x99 beneath the pointer.
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(Readout()->text(), ReadoutOf(0x01));
    QTest::keyClick(grid, Qt::Key_Left);
    // This second press finds the current cell already at 0; it must neither wrap round nor fall
    // back to the pointer's cell.
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(Readout()->text(), ReadoutOf(0x00));
  }

  void paintsTheTable() {
    ByteGrid* grid = Grid(window_.get());
    CharTable table = DefaultSet();
    table[0x41] = 0;
    table[0x05] = 1;
    table[0xFE] = 7;
    window_->model().load(table);
    const QImage image = grid->grab().toImage();
    for (int value = 0; value < 256; ++value) {
      const QRect cell = grid->cellRect(value % 16, value / 16).translated(grid->clientOrigin());
      QCOMPARE(image.pixelColor(cell.right() - 3, cell.bottom() - 3), table[value] ? Green() : Red());
      // Cell 0 is the current cell, and its focus frame would disturb the pixel checks that
      // follow.
      if (value == 0) continue;
      // The white label at +3, +3 (antialiased: white or nearly).
      const auto whitish = [&image](int x, int y) {
        // The backgrounds (0, 128, 0) and (255, 0, 0) have no blue and no green above 128, so both
        // channels over 200 mean a pixel of the label.
        const QColor c = image.pixelColor(x, y);
        return c.green() > 200 && c.blue() > 200;
      };
      int white = 0;
      for (int y = cell.top() + 3; y < cell.bottom(); ++y)
        for (int x = cell.left() + 3; x < cell.right(); ++x) white += whitish(x, y);
      QVERIFY2(white > 10, qPrintable(QString::number(value)));
      // The three columns before the label must stay free of it, which keeps the text from
      // starting too far left.
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x < cell.left() + 3; ++x) QVERIFY(!whitish(x, y));
    }
    const QRect first = grid->cellRect(0, 0).translated(grid->clientOrigin());
    // right() and bottom() are the last pixels inside the cell, so one further is the line between
    // cells.
    QCOMPARE(image.pixelColor(first.right() + 1, first.center().y()), QColor(240, 240, 240));
    QCOMPARE(image.pixelColor(first.center().x(), first.bottom() + 1), QColor(240, 240, 240));
  }

 private:
  // Kept out of the private slots, since QTest runs those as tests.
  static QString ReadoutOf(int value);
};

QString tst_EditorWindow::ReadoutOf(int value) {
  // Builds the expected caption: 0x99 gives "0x99", "153" and the character between quotes. The
  // doubled quote of value 39 is not reproduced, so do not use it for that one. The character is
  // appended as a QChar so that a zero stays in the text.
  return QString::asprintf("0x%02X  %03d  '", value, value) + QChar(static_cast<char16_t>(value)) + "'";
}

QTEST_MAIN(tst_EditorWindow)
#include "tst_editorwindow.moc"
