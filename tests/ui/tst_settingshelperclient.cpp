// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor's route to the settings helper, with stand-in pkexec programs
// first on PATH: each records its arguments, then runs the helper (as the
// real one does after authentication) or fails the way it is told.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "settings/settings_file.h"
#include "ui/settings_helper_client.h"

using quelbix::AdministratorRightsError;
using quelbix::CharTable;
using quelbix::DefaultSet;

namespace {

const QString kHelper = QStringLiteral(QUELBIX_BIN_DIR "/quelbix-settings-helper");

// A set that differs from the default one in two entries, 0 switched on and 'A' switched off, so a
// file holding only the defaults would not pass for it.
CharTable SomeTable() {
  CharTable table = DefaultSet();
  table[0] = 1;
  table['A'] = 0;
  return table;
}

// A missing file and an empty one both give an empty array, so tests that expect no file ask
// QFile::exists instead.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class tst_SettingsHelperClient : public QObject {
  Q_OBJECT

 private:
  // Shared by all tests of the run, so whatever init does not remove, such as the script in bin,
  // is still there for the next test.
  QTemporaryDir scratch_;
  // Read when the test object is built, before any test replaces PATH.
  QByteArray saved_path_ = qgetenv("PATH");

  QString ConfigFolder() const { return scratch_.filePath(QStringLiteral("config")); }
  QString Settings() const { return ConfigFolder() + QStringLiteral("/Vorantic/Quelbix/Quelbix.dat"); }
  QString Calls() const { return scratch_.filePath(QStringLiteral("calls")); }

  // A stand-in pkexec whose body follows the recording of its arguments.
  void InstallPkexec(const QByteArray& body) {
    const QString bin = scratch_.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile script(bin + QStringLiteral("/pkexec"));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // "$*" joins the arguments into one line and >> appends it, so the calls file holds one line
    // per call, in order.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + Calls().toUtf8() + "'\n" + body + "\n");
    // The script must be complete on disk before it is run, and Linux may refuse to execute a file
    // that is still open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("PATH", bin.toUtf8() + ":/usr/bin:/bin");
  }

  // The error's text, or empty when the route succeeded; unavailable tells
  // whether the error says the rights cannot be had this way.
  static QString Run(const QByteArray& request, const QString& action = QStringLiteral("Saving"),
                     const quelbix::HelperWaitNotice& waiting = {}, bool* unavailable = nullptr) {
    // Only AdministratorRightsError becomes text. Another exception leaves Run and fails the test.
    try {
      quelbix::AskSettingsHelper(kHelper, request, action, waiting);
      return {};
    } catch (const AdministratorRightsError& error) {
      // Written only on failure; after a success the caller's value is untouched.
      if (unavailable) *unavailable = error.rightsUnavailable();
      return QString::fromUtf8(error.what());
    }
  }

 private slots:
  // Runs before every test and every data row, so each starts without recorded calls and with an
  // empty settings folder. Removing the whole folder also clears the blocking file that
  // passesOnTheHelpersReason leaves.
  void init() {
    QVERIFY(scratch_.isValid());
    QFile::remove(Calls());
    QDir(ConfigFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(ConfigFolder()));
    qputenv("QUELBIX_SETTINGS_DIR", ConfigFolder().toUtf8());
  }

  void cleanup() { qputenv("PATH", saved_path_); }

  void writesAndDeletesThroughPkexec() {
    // exec replaces the shell with the helper, which therefore reads the request from the same
    // stdin and hands its own exit status to the client.
    InstallPkexec("exec \"$@\"");
    const CharTable table = SomeTable();
    QCOMPARE(Run(quelbix::WriteRequest(table)), QString());
    QCOMPARE(ReadAll(Settings()), quelbix::WriteRequest(table));
    // Relies on the file written just above: the deletion is proved by that file being gone.
    QCOMPARE(Run(quelbix::DeleteRequest(), QStringLiteral("Restoring the defaults")), QString());
    QVERIFY(!QFile::exists(Settings()));
    // pkexec is given the helper's absolute path and nothing else.
    QCOMPARE(ReadAll(Calls()), (kHelper + QLatin1Char('\n') + kHelper + QLatin1Char('\n')).toUtf8());
  }

  void saysWhatWentWrong_data() {
    QTest::addColumn<QByteArray>("pkexec");  // null: none on PATH
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("unavailable");
    QTest::newRow("126: dismissed")
        << QByteArray("exit 126") << QStringLiteral("Saving")
        << QStringLiteral(
               "Saving needs administrator rights; the authentication dialog was dismissed, and the set "
               "is kept unsaved.")
        << false;
    // Prints two lines on stderr so that the expected message shows only the first being passed
    // on.
    QTest::newRow("127: no authority, pkexec's first line")
        << QByteArray(
               "echo 'Error getting authority: Error initializing authority: Could not connect: "
               "No such file or directory' >&2; echo 'second line' >&2; exit 127")
        << QStringLiteral("Restoring the defaults")
        << QStringLiteral(
               "Restoring the defaults needs administrator rights; they were not granted: pkexec: "
               "Error getting authority: Error initializing authority: Could not connect: "
               "No such file or directory")
        << true;
    // A wrong password: pkexec says nothing.
    QTest::newRow("127, silent") << QByteArray("exit 127") << QStringLiteral("Saving")
                                 << QStringLiteral("Saving needs administrator rights; they were not granted.") << true;
    QTest::newRow("1: the helper's reason")
        << QByteArray("echo 'quelbix-settings-helper: Cannot create file \"/x\". Read-only file system' >&2; exit 1")
        << QStringLiteral("Saving")
        << QStringLiteral(
               "Saving needs administrator rights; the settings helper failed: "
               "quelbix-settings-helper: Cannot create file \"/x\". Read-only file system")
        << false;
    // The shell kills itself, so the process ends by a signal and has no exit status to report.
    QTest::newRow("killed") << QByteArray("kill -9 $$") << QStringLiteral("Saving")
                            << QStringLiteral(
                                   "Saving needs administrator rights; the settings helper ended abnormally.")
                            << false;
    QTest::newRow("silent failure") << QByteArray("exit 3") << QStringLiteral("Saving")
                                    << QStringLiteral("Saving needs administrator rights; the settings helper failed.")
                                    << false;
    // QByteArray() is null, not merely empty, and that is what selects the branch without a
    // pkexec.
    QTest::newRow("no pkexec")
        << QByteArray() << QStringLiteral("Saving")
        << QStringLiteral("Saving needs administrator rights, and pkexec, which asks for them, is not installed.")
        << true;
  }

  void saysWhatWentWrong() {
    QFETCH(QByteArray, pkexec);
    QFETCH(QString, action);
    QFETCH(QString, message);
    QFETCH(bool, unavailable);
    if (pkexec.isNull()) {
      // This folder is never created, so the search finds no pkexec, not even one installed in
      // /usr/bin.
      qputenv("PATH", scratch_.filePath(QStringLiteral("empty")).toUtf8());
    } else {
      InstallPkexec(pkexec);
    }
    // Starts as the opposite of the expected value, so the comparison below fails if Run never
    // sets it.
    bool said_unavailable = !unavailable;
    QCOMPARE(Run(quelbix::WriteRequest(SomeTable()), action, {}, &said_unavailable), message);
    QCOMPARE(said_unavailable, unavailable);
    QVERIFY(!QFile::exists(Settings()));
  }

  // While pkexec waits the event loop runs: a timer set off before the call
  // releases the stand-in, which otherwise gives up after a few seconds.
  // The caller hears when the wait begins and ends.
  void theEventLoopRunsWhileItWaits() {
    const QString release = scratch_.filePath(QStringLiteral("release"));
    // A marker left behind would let the script through at once, before the timer had fired.
    QFile::remove(release);
    // 200 turns of 0.05 s allow about ten seconds, far beyond the 300 ms timer. After that, status
    // 3 makes Run return an error text and the test fails.
    InstallPkexec("i=0; until [ -e '" + release.toUtf8() +
                  "' ]; do i=$((i+1)); [ $i -lt 200 ] || exit 3; sleep 0.05; done; exec \"$@\"");
    QList<bool> notices;
    bool waiting_when_released = false;
    QTimer::singleShot(300, [&] {
      // The list must be exactly {true} here: the start has been announced and the end has not.
      waiting_when_released = notices == QList<bool>{true};
      QFile marker(release);
      QVERIFY(marker.open(QIODevice::WriteOnly));
    });
    const CharTable table = SomeTable();
    QCOMPARE(
        Run(quelbix::WriteRequest(table), QStringLiteral("Saving"), [&](bool waiting) { notices.append(waiting); }),
        QString());
    QVERIFY(waiting_when_released);
    QCOMPARE(notices, (QList<bool>{true, false}));
    QCOMPARE(ReadAll(Settings()), quelbix::WriteRequest(table));
  }

  // A failure ends the wait too.
  void aFailureEndsTheWait() {
    InstallPkexec("exit 126");
    QList<bool> notices;
    QVERIFY(!Run(quelbix::WriteRequest(SomeTable()), QStringLiteral("Saving"), [&](bool waiting) {
               notices.append(waiting);
             }).isEmpty());
    QCOMPARE(notices, (QList<bool>{true, false}));
  }

  // The helper's own one-line reason reaches the error box.
  void passesOnTheHelpersReason() {
    InstallPkexec("exec \"$@\"");
    // A plain file stands where the helper needs a folder. Creating a folder beneath it fails for
    // any user, which a permission bit would not ensure for root.
    QFile blocker(ConfigFolder() + QStringLiteral("/Vorantic"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(Run(quelbix::WriteRequest(SomeTable())),
             QStringLiteral("Saving needs administrator rights; the settings helper failed: "
                            "quelbix-settings-helper: Cannot create folder \"") +
                 ConfigFolder() + QStringLiteral("/Vorantic/Quelbix\". Not a directory"));
  }
};

// Without a GUI application no display is needed, while the timer and the wait still get an event
// loop.
QTEST_GUILESS_MAIN(tst_SettingsHelperClient)
#include "tst_settingshelperclient.moc"
