// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor's commands, the close query and its answers, the error box.
#include <QAccessible>
#include <QDesktopServices>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include "tests/support/immutable_file.h"
#include "ui/error_box.h"
#include "ui/readout_label.h"
#include "ui_test_support.h"
#include "window_fixture.h"

using namespace quelbix;
using namespace quelbix::test;

namespace {

// Drives an EditorWindow through its buttons, keys, link and close events, then compares four
// results: the model's table, its saved table, the settings file and the message boxes that were
// shown. Each test function and data row gets a fresh sandbox and answerer from init(); Open()
// then writes the starting file, if there is one, and creates the window on top of it. Boxes are
// answered from a queue, so a test has to queue its answers before the action that raises them.
// Data rows name start files and expected tables by enum, and TableOf() and FileState() tie those
// names to real bytes. The last test checks the error text alone and opens no window.
enum class Start { kNoFile, kCustomFile, kDefaultEqualFile };
enum class Table { kDefault, kCustom, kCustomToggled, kAllDefaultToggled };

// Takes the table by value, so the caller's set stays as it was. Entry 200 is the same one
// ToggleValue200() flips through the grid, which lets expected tables be built without the window.
// Applying it twice to a table of zeros and ones gives that table back.
CharTable Toggled(CharTable table) {
  table[200] = table[200] == 1 ? 0 : 1;
  return table;
}

CharTable TableOf(Table which) {
  switch (which) {
    case Table::kDefault: return DefaultSet();
    case Table::kCustom: return CustomSet();
    case Table::kCustomToggled: return Toggled(CustomSet());
    case Table::kAllDefaultToggled: return Toggled(DefaultSet());
  }
  // Reached only by a value that is none of the four enumerators.
  return {};
}

// Receives what the link label hands to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  // QDesktopServices invokes this by its name, given as the string "Open", so it must stay a slot
  // and a rename has to reach both setUrlHandler calls too.
  void Open(const QUrl& url) { opened.append(url); }
};

}  // namespace

// Lets addColumn and QFETCH carry the enums as test data. The macro specializes a Qt template, so
// it stands at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Table)

class tst_EditorWindowCommands : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SettingsSandbox> sandbox_;
  std::unique_ptr<EditorWindow> window_;
  std::unique_ptr<BoxAnswerer> answerer_;

  // The file is written before the window is created, because the window takes its table and saved
  // table from it at start. QVERIFY expands to a plain return on failure, so this helper has to
  // stay void.
  void Open(Start start) {
    if (start == Start::kCustomFile) sandbox_->Write(Bytes(CustomSet()));
    // A file that exists but holds just the default set, which differs from having no file: saving
    // can then be seen to delete it.
    if (start == Start::kDefaultEqualFile) sandbox_->Write(Bytes(DefaultSet()));
    window_ = OpenEditor();
    QVERIFY(window_);
  }
  AllowedSetModel& Model() { return window_->model(); }
  // click() runs the command before it returns, including any modal box it opens, so the answer to
  // such a box must already be queued.
  void Click(const char* button) { Control<QPushButton>(window_.get(), button)->click(); }
  void ToggleValue200() {
    ByteGrid* grid = Grid(window_.get());
    // Value 200 sits at column 8, row 12, since 200 = 12 * 16 + 8. Space then flips the selected
    // cell as a user would.
    grid->selectCell(200 % 16, 200 / 16);
    QTest::keyClick(grid, Qt::Key_Space);
  }
  // "none", "custom", "custom toggled", "default toggled", or the bytes in hex.
  QString FileState() const {
    // No file gives "none", while an existing empty file would give an empty string. Contents that
    // match none of the known sets, the plain default set among them, come back as hex, so a
    // failed comparison prints what was really written.
    const std::optional<QByteArray> bytes = sandbox_->Read();
    if (!bytes) return QStringLiteral("none");
    if (*bytes == Bytes(CustomSet())) return QStringLiteral("custom");
    if (*bytes == Bytes(Toggled(CustomSet()))) return QStringLiteral("custom toggled");
    if (*bytes == Bytes(Toggled(DefaultSet()))) return QStringLiteral("default toggled");
    return QString::fromLatin1(bytes->toHex());
  }
  QColor CellPixel(int value) {
    ByteGrid* grid = Grid(window_.get());
    // cellRect() counts from the grid's client area but the grabbed image covers the whole widget,
    // hence the shift by clientOrigin(). The pixel lies 3 in from the cell's bottom right corner,
    // to read the background colour. Widget and image coordinates agree at a device pixel ratio of
    // 1.
    const QRect cell = grid->cellRect(value % 16, value / 16).translated(grid->clientOrigin());
    return grid->grab().toImage().pixelColor(cell.right() - 3, cell.bottom() - 3);
  }

 private slots:
  // Qt Test calls this before every test function and every data row, so no file or recorded box
  // carries over. The window is left to Open(), since its starting file depends on the test.
  void init() {
    sandbox_ = std::make_unique<SettingsSandbox>();
    answerer_ = std::make_unique<BoxAnswerer>();
  }

  void cleanup() {
    // The window goes first, while the answerer and the sandbox it ran against still exist.
    window_.reset();
    answerer_.reset();
    sandbox_.reset();
  }

  // "table" is the working set after the command and "snapshot" the saved table that Revert
  // returns to. "modified" follows from whether these two differ, not from what the file holds.
  void commands_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<bool>("toggleFirst");
    QTest::addColumn<QString>("command");
    QTest::addColumn<Table>("table");
    QTest::addColumn<Table>("snapshot");
    QTest::addColumn<QString>("file");  // "none", "custom", "custom toggled", "default toggled"
    QTest::addColumn<bool>("modified");
    // Defaults deletes the file at once but leaves the saved table at the custom set. The two
    // tables now differ, so the window counts as modified.
    QTest::newRow("Defaults, custom file")
        << Start::kCustomFile << false << "defaultsButton" << Table::kDefault << Table::kCustom << "none" << true;
    QTest::newRow("Defaults, no file") << Start::kNoFile << false << "defaultsButton" << Table::kDefault
                                       << Table::kDefault << "none" << false;
    QTest::newRow("Defaults, after a toggle")
        << Start::kNoFile << true << "defaultsButton" << Table::kDefault << Table::kDefault << "none" << false;
    // Revert copies the saved table back and leaves the file alone.
    QTest::newRow("Revert after a toggle")
        << Start::kCustomFile << true << "revertButton" << Table::kCustom << Table::kCustom << "custom" << false;
    QTest::newRow("Revert right after start")
        << Start::kCustomFile << false << "revertButton" << Table::kCustom << Table::kCustom << "custom" << false;
    // A successful save of a set other than the default moves the saved table along with the file,
    // which clears the modified state.
    QTest::newRow("Save, not the default set") << Start::kCustomFile << true << "saveButton" << Table::kCustomToggled
                                               << Table::kCustomToggled << "custom toggled" << false;
    QTest::newRow("Save, first change") << Start::kNoFile << true << "saveButton" << Table::kAllDefaultToggled
                                        << Table::kAllDefaultToggled << "default toggled" << false;
    // The default set is stored as the absence of a file, so saving it removes the existing one.
    QTest::newRow("Save, the default set")
        << Start::kDefaultEqualFile << false << "saveButton" << Table::kDefault << Table::kDefault << "none" << false;
    QTest::newRow("Save, unchanged custom set")
        << Start::kCustomFile << false << "saveButton" << Table::kCustom << Table::kCustom << "custom" << false;
  }

  void commands() {
    QFETCH(Start, start);
    QFETCH(bool, toggleFirst);
    QFETCH(QString, command);
    QFETCH(Table, table);
    QFETCH(Table, snapshot);
    QFETCH(QString, file);
    QFETCH(bool, modified);
    Open(start);
    if (toggleFirst) ToggleValue200();
    // Read after the toggle, so that only a change made by the command itself can fail the
    // comparison further down.
    const QString readout = Control<ReadoutLabel>(window_.get(), "readoutLabel")->text();
    Click(command.toLatin1().constData());
    QCOMPARE(Bytes(Model().table()), Bytes(TableOf(table)));
    QCOMPARE(Bytes(Model().savedTable()), Bytes(TableOf(snapshot)));
    QCOMPARE(Model().isModified(), modified);
    QCOMPARE(FileState(), file);
    // Redrawn at once, readout untouched, nothing asked or reported.
    QCOMPARE(CellPixel(200), Model().table()[200] ? QColor(0, 128, 0) : QColor(255, 0, 0));
    // 'A' is 65, at column 1, row 4: a cell the toggle of 200 leaves alone. Green stands for an
    // allowed value, red for one that is not.
    QCOMPARE(CellPixel('A'), Model().table()['A'] ? QColor(0, 128, 0) : QColor(255, 0, 0));
    QCOMPARE(Control<ReadoutLabel>(window_.get(), "readoutLabel")->text(), readout);
    QCOMPARE(answerer_->Seen().size(), 0);
    QVERIFY(window_->isVisible());
  }

  // The save of the default set deletes the file and keeps the saved table,
  // so Revert still brings back the loaded set.
  void defaultsSaveThenRevertBringsBackTheLoadedSet() {
    Open(Start::kCustomFile);
    Click("defaultsButton");
    Click("saveButton");
    QCOMPARE(FileState(), QStringLiteral("none"));
    QVERIFY(Model().isModified());
    Click("revertButton");
    QCOMPARE(Bytes(Model().table()), Bytes(CustomSet()));
    QVERIFY(!Model().isModified());
    // Revert does not write the file again. Unmodified means equal to the saved table, even when
    // the disk holds no file.
    QCOMPARE(FileState(), QStringLiteral("none"));
    QCOMPARE(answerer_->Seen().size(), 0);
  }

  // The second click finds no file to delete, and that must not count as an error.
  void defaultsTwiceReportsNothing() {
    Open(Start::kCustomFile);
    Click("defaultsButton");
    Click("defaultsButton");
    QVERIFY(!sandbox_->Read());
    QCOMPARE(answerer_->Seen().size(), 0);
  }

  void closeQuery_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("before");  // what is done before closing
    QTest::addColumn<int>("answer");      // -1 none queued, else a button; 1/2 escape/close box
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("file");
    // These small codes cannot be mistaken for real buttons: the StandardButton values used here
    // are far larger, Yes being 0x4000.
    const int none = -1, escape = 1, close_box = 2;
    QTest::newRow("right after start") << Start::kCustomFile << "" << none << false << true << "custom";
    // The modified state compares contents, so two toggles of the same cell cancel out and closing
    // asks nothing.
    QTest::newRow("toggled back") << Start::kNoFile << "toggle toggle" << none << false << true << "none";
    QTest::newRow("toggled, Yes") << Start::kNoFile << "toggle" << int(QMessageBox::Yes) << true << true
                                  << "default toggled";
    QTest::newRow("toggled, No") << Start::kNoFile << "toggle" << int(QMessageBox::No) << true << true << "none";
    QTest::newRow("toggled, Cancel") << Start::kNoFile << "toggle" << int(QMessageBox::Cancel) << true << false
                                     << "none";
    QTest::newRow("toggled, Escape") << Start::kNoFile << "toggle" << escape << true << false << "none";
    QTest::newRow("toggled, close box") << Start::kNoFile << "toggle" << close_box << true << false << "none";
    QTest::newRow("saved, then close") << Start::kCustomFile << "toggle save" << none << false << true
                                       << "custom toggled";
    QTest::newRow("saved with Ctrl+S, then close")
        << Start::kNoFile << "toggle ctrl-s" << none << false << true << "default toggled";
    QTest::newRow("Ctrl+S, then toggled")
        << Start::kCustomFile << "ctrl-s toggle" << int(QMessageBox::No) << true << true << "custom";
    // The file was already deleted by the Defaults click, so answering No discards nothing on disk
    // and does not bring it back.
    QTest::newRow("Defaults on a custom set, No")
        << Start::kCustomFile << "defaults" << int(QMessageBox::No) << true << true << "none";
    QTest::newRow("Defaults on a custom set, Yes")
        << Start::kCustomFile << "defaults" << int(QMessageBox::Yes) << true << true << "none";
    QTest::newRow("Defaults on a custom set, Cancel")
        << Start::kCustomFile << "defaults" << int(QMessageBox::Cancel) << true << false << "none";
    QTest::newRow("Revert after Defaults")
        << Start::kCustomFile << "defaults revert" << none << false << true << "none";
    // "to-default" changes the model directly, so it is the save that deletes the file. That save
    // keeps the custom saved table, so closing still asks, and Yes saves the default set once more
    // without creating a file.
    QTest::newRow("custom set toggled to default, saved, Yes")
        << Start::kCustomFile << "to-default save" << int(QMessageBox::Yes) << true << true << "none";
    QTest::newRow("Escape on the grid asks")
        << Start::kNoFile << "toggle escape-key" << int(QMessageBox::Cancel) << true << false << "none";
  }

  void closeQuery() {
    QFETCH(Start, start);
    QFETCH(QString, before);
    QFETCH(int, answer);
    QFETCH(bool, asks);
    QFETCH(bool, closes);
    QFETCH(QString, file);
    Open(start);
    // The lambda runs the steps at once, in order, and yields a copy of the table to compare after
    // a refused close. "escape-key" matches no step here, because it is the closing action itself
    // and is handled below.
    const CharTable before_close = [&] {
      for (const QString& step : before.split(' ', Qt::SkipEmptyParts)) {
        if (step == "toggle") ToggleValue200();
        if (step == "save") Click("saveButton");
        if (step == "defaults") Click("defaultsButton");
        if (step == "revert") Click("revertButton");
        if (step == "to-default") Model().resetToDefaults();
        if (step == "ctrl-s") QTest::keyClick(Grid(window_.get()), Qt::Key_S, Qt::ControlModifier);
      }
      return Model().table();
    }();
    // The title carries the modified mark exactly when closing asks.
    QCOMPARE(window_->isWindowModified(), asks);
    // The QWindow holds the title as displayed, with Qt's modified placeholder resolved;
    // windowTitle() would return the unresolved text.
    QCOMPARE(window_->windowHandle()->title().endsWith(QLatin1String("Inc.*")), asks);
    QVERIFY(window_->windowHandle()->title().endsWith(QLatin1String("Inc.")) != asks);
    // Queued before closing, because close() does not return until the box is answered. Codes 1
    // and 2 are tested first since they would also pass the >= 0 check, and -1 queues nothing.
    if (answer == 1)
      answerer_->Queue(BoxAnswerer::Way::kEscape);
    else if (answer == 2)
      answerer_->Queue(BoxAnswerer::Way::kCloseBox);
    else if (answer >= 0)
      answerer_->Queue(QMessageBox::StandardButton(answer));
    if (before.contains("escape-key"))
      QTest::keyClick(Grid(window_.get()), Qt::Key_Escape);
    else
      window_->close();
    // An answer queued for a box that did not appear would still be pending.
    QCOMPARE(answerer_->Pending(), 0);
    QCOMPARE(answerer_->Unexpected(), 0);
    QCOMPARE(answerer_->Seen().size(), asks ? 1 : 0);
    if (asks) {
      const SeenBox& box = answerer_->Seen().first();
      QCOMPARE(box.title, QStringLiteral("Confirm"));
      QCOMPARE(box.text, QStringLiteral("Save Changes?"));
      QCOMPARE(box.icon, QMessageBox::Information);
      QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      QCOMPARE(box.default_button, QMessageBox::Yes);
    }
    QCOMPARE(window_->isVisible(), !closes);
    // A refused close must leave the edits in place, whichever way the box was dismissed.
    if (!closes) QCOMPARE(Bytes(Model().table()), Bytes(before_close));
    QCOMPARE(FileState(), file);
  }

  void closingAHiddenWindowAsksNothing() {
    Open(Start::kNoFile);
    ToggleValue200();
    window_->hide();
    // The event is sent by hand to a hidden window with unsaved changes. A QCloseEvent starts out
    // accepted, so the check fails if the window ignores it.
    QCloseEvent event;
    QApplication::sendEvent(window_.get(), &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(answerer_->Seen().size(), 0);
  }

  void saveThatCannotCreateTheFileShowsTheErrorBox() {
    Open(Start::kNoFile);
    // Blocked after the window is open, so that the start is normal and the save is what fails.
    sandbox_->BlockFolder();
    ToggleValue200();
    const QByteArray table = Bytes(Model().table());
    const QByteArray snapshot = Bytes(Model().savedTable());
    answerer_->Queue(QMessageBox::Ok);
    Click("saveButton");
    QCOMPARE(answerer_->Seen().size(), 1);
    const SeenBox& box = answerer_->Seen().first();
    QCOMPARE(box.title, QStringLiteral("Quelbiron"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // Only the fixed beginning and the final period are checked, as the reason between them
    // depends on the system.
    QVERIFY2(box.text.startsWith(QStringLiteral("Cannot create file \"") + sandbox_->FileName() + "\". "),
             qPrintable(box.text));
    QVERIFY(box.text.endsWith('.'));
    QCOMPARE(Bytes(Model().table()), table);
    QCOMPARE(Bytes(Model().savedTable()), snapshot);
    QVERIFY(window_->isVisible());
    // Still usable.
    ToggleValue200();
    // The second toggle restores entry 200. The result is unmodified only because the failed save
    // left the saved table where it was.
    QVERIFY(!Model().isModified());
  }

  void defaultsThatCannotDeleteTheFileShowsTheErrorBox() {
    Open(Start::kCustomFile);
    // Lives until the end of the test, so the file is still protected when Defaults is clicked.
    const quelbix::testing::ImmutableFile immutable(sandbox_->FileName().toStdString());
    // Setting the attribute depends on the file system and the user's rights, so the test is
    // skipped where that is impossible.
    if (!immutable.set()) QSKIP("no immutable files here");
    answerer_->Queue(QMessageBox::Ok);
    Click("defaultsButton");
    QCOMPARE(answerer_->Seen().size(), 1);
    const SeenBox& box = answerer_->Seen().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(QStringLiteral("Cannot delete file \"") + sandbox_->FileName() + "\". "),
             qPrintable(box.text));
    // The table is reset even though the file could not be deleted.
    QVERIFY(IsDefaultSet(Model().table()));
    QCOMPARE(CellPixel(0x41), QColor(0, 128, 0));
    QVERIFY(window_->isVisible());
  }

  void yesWhoseSaveFailsAbandonsTheClose() {
    Open(Start::kNoFile);
    sandbox_->BlockFolder();
    ToggleValue200();
    answerer_->Queue(QMessageBox::Yes);
    // The answers are used in order: Yes goes to the close query, then Ok to the error box that
    // the failing save raises before close() returns.
    answerer_->Queue(QMessageBox::Ok);
    window_->close();
    QCOMPARE(answerer_->Pending(), 0);
    QCOMPARE(answerer_->Seen().size(), 2);
    QCOMPARE(answerer_->Seen()[0].text, QStringLiteral("Save Changes?"));
    QCOMPARE(answerer_->Seen()[1].icon, QMessageBox::Critical);
    QVERIFY(window_->isVisible());
    // The changes stay unsaved and the window stays open, so the next close asks again.
    QVERIFY(Model().isModified());
    // Once the folder is free the next close saves and closes.
    sandbox_->Clear();
    answerer_->Queue(QMessageBox::Yes);
    window_->close();
    QVERIFY(!window_->isVisible());
    QCOMPARE(FileState(), QStringLiteral("default toggled"));
  }

  void sessionEnd_data() {
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("mayEnd");
    QTest::addColumn<int>("boxes");
    // -1 means no answer is queued, as no box is expected.
    QTest::newRow("unmodified") << false << -1 << true << 0;
    QTest::newRow("Cancel refuses") << true << int(QMessageBox::Cancel) << false << 1;
    QTest::newRow("No") << true << int(QMessageBox::No) << true << 1;
    QTest::newRow("Yes") << true << int(QMessageBox::Yes) << true << 1;
  }

  void sessionEnd() {
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, mayEnd);
    QFETCH(int, boxes);
    Open(Start::kNoFile);
    if (modified) ToggleValue200();
    if (answer >= 0) answerer_->Queue(QMessageBox::StandardButton(answer));
    // Called directly, in place of a real session end. The return value says whether the session
    // may go on ending: Cancel alone refuses.
    QCOMPARE(window_->confirmSessionEnd(), mayEnd);
    QCOMPARE(answerer_->Seen().size(), boxes);
    QCOMPARE(answerer_->Unexpected(), 0);
    // The test starts without a file, so one exists afterwards only if Yes saved the toggled set.
    QCOMPARE(sandbox_->Read().has_value(), answer == int(QMessageBox::Yes));
  }

  void linkOpensTheAddress() {
    Open(Start::kNoFile);
    UrlCatcher catcher;
    // Sends https addresses to the catcher, so the test opens no browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    QWidget* link = Control(window_.get(), "websiteLink");
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Done before the comparisons, because a failing QCOMPARE returns from the function at once
    // and would skip it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://www.vorantic.example/"))});
    QCOMPARE(answerer_->Seen().size(), 0);
  }

  // Pressed through its accessible action, the link opens the address too.
  void linkPressActionOpensTheAddress() {
    Open(Start::kNoFile);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Control(window_.get(), "websiteLink"));
    QCOMPARE(link->text(QAccessible::Value), QStringLiteral("https://www.vorantic.example/"));
    QAccessibleActionInterface* actions = link->actionInterface();
    QVERIFY(actions);
    // Press must be the one action offered to assistive tools, and the address is their value
    // text.
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://www.vorantic.example/"))});
  }

  // The rows fix one rule: a period is added when the last character's code lies above that of
  // '.', 0x2E. Letters and digits do, and a final period is not doubled.
  void errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Permission denied"
                            << "Permission denied.";
    QTest::newRow("period") << "Denied."
                            << "Denied.";
    // '/' is 0x2F, the first code above '.', so it gets a period.
    QTest::newRow("slash, above '.'") << "at /"
                                      << "at /.";
    QTest::newRow("digit") << "error 5"
                           << "error 5.";
    // '-' is 0x2D, just below '.', so the text stays as it is. The closing quote, 0x22, falls on
    // the same side.
    QTest::newRow("hyphen, below '.'") << "x -"
                                       << "x -";
    QTest::newRow("closing quote, below '.'") << "file \"a\""
                                              << "file \"a\"";
    // There is no last character to look at, and the text stays empty.
    QTest::newRow("empty") << ""
                           << "";
  }

  void errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
  }
};

// Supplies main() with the application object. The moc output is included below it because the
// Q_OBJECT classes are defined in this source and not in a header.
QTEST_MAIN(tst_EditorWindowCommands)
#include "tst_editorwindow_commands.moc"
