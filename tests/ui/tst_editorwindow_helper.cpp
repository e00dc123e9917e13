// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The window while it saves through the settings helper: with the built-in
// settings folder read-only (with_read_only_system_folder.sh) the editor
// takes the helper's route, and a stand-in pkexec first on PATH keeps the
// request it is given and holds on until the test releases it with an exit
// status. Meanwhile the commands are off, the cursor is busy, the set does
// not change, and neither the window nor the desktop session may close.
#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "ui_test_support.h"
#include "window_fixture.h"

using namespace quelbix;
using namespace quelbix::test;

namespace {

const char* const kCommands[] = {"defaultsButton", "revertButton", "saveButton", "closeButton"};

}  // namespace

class tst_EditorWindowHelper : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir scratch_;
  std::unique_ptr<EditorWindow> window_;
  std::unique_ptr<BoxAnswerer> answerer_;
  QByteArray saved_path_ = qgetenv("PATH");

  QString Path(const char* name) const { return scratch_.filePath(QString::fromLatin1(name)); }
  QPushButton* Button(const char* name) const { return Control<QPushButton>(window_.get(), name); }
  void ToggleValue200() {
    Grid(window_.get())->selectCell(200 % 16, 200 / 16);
    QTest::keyClick(Grid(window_.get()), Qt::Key_Space);
  }
  bool Holding() const { return QFile::exists(Path("holding")); }
  int Calls() const {
    QFile file(Path("calls"));
    return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count('\n')) : 0;
  }
  // The held pkexec prints line on its stderr before it ends with its status.
  void Release(int status, const QByteArray& line = {}) {
    if (!line.isEmpty()) {
      QFile stderr_line(Path("stderr"));
      QVERIFY(stderr_line.open(QIODevice::WriteOnly));
      stderr_line.write(line + '\n');
    }
    QFile file(Path("status"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(status));
    file.close();
    QVERIFY(QFile::rename(Path("status"), Path("release")));
  }
  QByteArray Request() const {
    QFile file(Path("request"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
  }

  // What the window shows while the held pkexec waits, checked from a timer.
  struct WhileHeld {
    bool held = false;
    bool commands_off = true;
    bool busy_cursor = false;
    bool set_kept = false;
    bool stayed_open = false;
    bool session_end_refused = false;
    bool save_key_off = false;
  };

  // Once pkexec holds: looks at the window, tries to change the set, to save
  // it again and to close the window, then releases pkexec with status (and
  // a stderr line).
  void WatchWhileHeld(WhileHeld& seen, int status, const QByteArray& line = {}) {
    auto* poll = new QTimer(this);
    poll->setInterval(20);
    connect(poll, &QTimer::timeout, this, [this, &seen, status, line, poll] {
      if (!Holding()) return;
      poll->stop();
      poll->deleteLater();
      seen.held = true;
      for (const char* name : kCommands) seen.commands_off = seen.commands_off && !Button(name)->isEnabled();
      seen.busy_cursor =
          QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
      const CharTable before = window_->model().table();
      QTest::keyClick(Grid(window_.get()), Qt::Key_Space);
      window_->model().revert();
      QTest::keyClick(Grid(window_.get()), Qt::Key_Escape);
      seen.set_kept = window_->model().table() == before;
      const int calls = Calls();
      QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
      seen.save_key_off = Calls() == calls;
      window_->close();
      seen.stayed_open = window_->isVisible();
      seen.session_end_refused = !window_->confirmSessionEnd();
      Release(status, line);
    });
    poll->start();
  }

  void ExpectIdle() {
    for (const char* name : kCommands) QVERIFY(Button(name)->isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!window_->model().isLocked());
  }

 private slots:
  void initTestCase() {
    QVERIFY(scratch_.isValid());
    QVERIFY2(::access("/etc/xdg", W_OK) != 0,
             "the built-in settings folder is writable: run through "
             "with_read_only_system_folder.sh");
    QDir().mkpath(Path("bin"));
    QFile script(Path("bin") + QStringLiteral("/pkexec"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Counts its calls, keeps its request, says it holds, and ends with the
    // status it is released with (or 127 after a minute), after the stderr
    // line it is given.
    script.write("#!/bin/sh\nd='" + scratch_.path().toUtf8() +
                 "'\necho >> \"$d/calls\"\ncat > \"$d/request\"\n: > \"$d/holding\"\n"
                 "i=0; until [ -e \"$d/release\" ]; do i=$((i+1)); [ $i -lt 1200 ] || exit 127; sleep 0.05; done\n"
                 "[ -e \"$d/stderr\" ] && cat \"$d/stderr\" >&2\n"
                 "s=$(cat \"$d/release\"); rm -f \"$d/holding\" \"$d/release\" \"$d/stderr\"; exit $s\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", Path("bin").toUtf8() + ":/usr/bin:/bin");
    qputenv("XDG_RUNTIME_DIR", scratch_.path().toUtf8());
  }

  void cleanupTestCase() { qputenv("PATH", saved_path_); }

  void init() {
    QFile::remove(Path("request"));
    QFile::remove(Path("calls"));
    answerer_ = std::make_unique<BoxAnswerer>();
    window_ = OpenEditor();
    QVERIFY(window_);
  }

  void cleanup() {
    window_.reset();
    answerer_.reset();
  }

  // The set saved is the one shown when Save was pressed; it becomes the saved set.
  void saveWaitsWithTheWindowHeld() {
    ToggleValue200();
    const CharTable table = window_->model().table();
    Button("saveButton")->setFocus();
    WhileHeld seen;
    WatchWhileHeld(seen, 0);
    Button("saveButton")->click();
    QVERIFY(seen.held);
    QVERIFY(seen.commands_off);
    QVERIFY(seen.busy_cursor);
    QVERIFY(seen.set_kept);
    QVERIFY(seen.stayed_open);
    QVERIFY(seen.session_end_refused);
    QVERIFY(seen.save_key_off);
    QCOMPARE(Calls(), 1);
    QCOMPARE(Request(), Bytes(table));
    QVERIFY(!window_->model().isModified());
    QCOMPARE(answerer_->Seen().size(), 0);
    ExpectIdle();
    QVERIFY(window_->isVisible());
    QVERIFY(Button("saveButton")->hasFocus());
  }

  // A save that pkexec does not let through: the error box says why, and
  // where the rights cannot be had it gives the command that saves the same
  // set from a terminal, selectable; the changes stay either way.
  void aSaveWithoutTheRightsKeepsTheChanges_data() {
    QTest::addColumn<int>("status");  // -1: no pkexec on PATH
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");
    const QString terminal =
        QStringLiteral("\n\nTo save the same set from a terminal, run:\nsudo quelbix --set 9-10,13,32-126,200");
    QTest::newRow("126: dismissed") << 126 << QByteArray("ignored")
                                    << QStringLiteral(
                                           "Saving needs administrator rights; the authentication dialog "
                                           "was dismissed, and the set is kept unsaved.");
    QTest::newRow("127: no agent")
        << 127 << QByteArray("Error executing command as another user: No authentication agent found.")
        << QStringLiteral(
               "Saving needs administrator rights; they were not granted: pkexec: Error executing command "
               "as another user: No authentication agent found.") +
               terminal;
    QTest::newRow("127: a wrong password")
        << 127 << QByteArray()
        << QStringLiteral("Saving needs administrator rights; they were not granted.") + terminal;
    QTest::newRow("no pkexec")
        << -1 << QByteArray()
        << QStringLiteral("Saving needs administrator rights, and pkexec, which asks for them, is not installed.") +
               terminal;
  }

  void aSaveWithoutTheRightsKeepsTheChanges() {
    QFETCH(int, status);
    QFETCH(QByteArray, line);
    QFETCH(QString, text);
    ToggleValue200();
    WhileHeld seen;
    if (status >= 0)
      WatchWhileHeld(seen, status, line);
    else
      qputenv("PATH", "/nonexistent");
    answerer_->Queue(QMessageBox::Ok);
    Button("saveButton")->click();
    qputenv("PATH", Path("bin").toUtf8() + ":/usr/bin:/bin");
    QCOMPARE(seen.held, status >= 0);
    QCOMPARE(answerer_->Seen().size(), 1);
    const SeenBox& box = answerer_->Seen().first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, text);
    if (text.contains(QStringLiteral("sudo"))) QVERIFY(box.selectable);
    QVERIFY(window_->model().isModified());
    QVERIFY(window_->isWindowModified());
    ExpectIdle();
  }

  // The close query's Yes returns once its save has ended; a failed one keeps
  // the window open with its changes.
  void yesWaitsForItsSave_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("closes");
    QTest::newRow("saved") << 0 << true;
    QTest::newRow("dismissed") << 126 << false;
  }

  void yesWaitsForItsSave() {
    QFETCH(int, status);
    QFETCH(bool, closes);
    ToggleValue200();
    const CharTable table = window_->model().table();
    WhileHeld seen;
    WatchWhileHeld(seen, status);
    answerer_->Queue(QMessageBox::Yes);
    if (!closes) answerer_->Queue(QMessageBox::Ok);
    window_->close();
    QVERIFY(seen.held);
    QVERIFY(seen.stayed_open);
    QCOMPARE(answerer_->Pending(), 0);
    QCOMPARE(Request(), Bytes(table));
    QCOMPARE(window_->isVisible(), !closes);
    QCOMPARE(window_->model().isModified(), !closes);
    ExpectIdle();
  }

  // The helper writes only the built-in folder; a folder moved elsewhere that
  // may not be written is not handed to it.
  void aMovedFolderIsNotHandedToTheHelper() {
    qputenv("QUELBIX_SETTINGS_DIR", "/etc/xdg/moved");
    ToggleValue200();
    answerer_->Queue(QMessageBox::Ok);
    Button("saveButton")->click();
    qunsetenv("QUELBIX_SETTINGS_DIR");
    QCOMPARE(answerer_->Seen().size(), 1);
    QCOMPARE(answerer_->Seen().first().text,
             QStringLiteral("The settings folder \"/etc/xdg/moved/Vorantic/Quelbix/\" is not writable, and saving as "
                            "administrator writes only the built-in folder \"/etc/xdg/Vorantic/Quelbix/\"."));
    QVERIFY(!QFile::exists(Path("request")));
    QVERIFY(window_->model().isModified());
  }
};

QTEST_MAIN(tst_EditorWindowHelper)
#include "tst_editorwindow_helper.moc"
