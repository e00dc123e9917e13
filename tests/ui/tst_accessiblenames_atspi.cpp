// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor's controls as a screen reader reads them: over the AT-SPI bus
// that with_accessibility_bus.sh starts, from this program's own
// accessibility bridge. Every call to the bridge is made asynchronously, and
// the event loop runs while it is answered, since the bridge lives on this
// program's GUI thread.
#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTest>

#include "ui_test_support.h"
#include "window_fixture.h"

using namespace quelbix;
using namespace quelbix::test;

namespace {

// Serves both as the interface of the method calls and as the first argument of Properties.Get,
// which asks whose property is meant.
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// An object on the bus is found by service and path together, since every application has the same
// root path. An empty service stands for no object.
struct Node {
  QString service;
  QString path;
};

struct Seen {
  QString role;
  QString description;
};

}  // namespace

// The program is both sides of the conversation: window_ is exposed by its accessibility bridge,
// and bus_ is a second connection that reads it back as an outside client would. Each data row
// finds the application's root, collects the named objects below it and compares one of them with
// the expected role and description.
class tst_AccessibleNamesAtspi : public QObject {
  Q_OBJECT

 private:
  // Declared before window_ so that it is also destroyed after it, should cleanupTestCase not get
  // to do so.
  std::unique_ptr<SettingsSandbox> sandbox_;
  std::unique_ptr<EditorWindow> window_;
  // A QDBusConnection cannot be made without a name; initTestCase puts the real connection in its
  // place before any call is made.
  QDBusConnection bus_{QString()};

  QDBusMessage Call(const Node& node, const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(args);
    QDBusPendingCall pending = bus_.asyncCall(message, 5000);
    // Longer than the 5 seconds given to the call itself, so a bridge that does not answer
    // normally ends the wait with an error reply; this deadline is the last resort. A blocking
    // call would keep the GUI thread from ever answering.
    const QDeadlineTimer deadline(10000);
    while (!pending.isFinished() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A default-constructed message is of type InvalidMessage and has no arguments, so callers can
    // treat it like a failed call.
    return pending.isFinished() ? pending.reply() : QDBusMessage();
  }

  // Get returns its value wrapped in a D-Bus variant, which is unwrapped here. A failed read
  // yields an empty string, the same as a property that is empty, so Collect passes over such an
  // object as unnamed.
  QString Property(const Node& node, const char* name) {
    const QDBusMessage reply = Call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {kAccessible, QString::fromLatin1(name)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
  }

  QString RoleName(const Node& node) {
    const QDBusMessage reply = Call(node, kAccessible, QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
  }

  QList<Node> Children(const Node& node) {
    const QDBusMessage reply = Call(node, kAccessible, QStringLiteral("GetChildren"));
    QList<Node> children;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
    // Qt leaves an array of structures undecoded, so it is read by hand, service and path for each
    // child. const matters: it picks the overloads of beginStructure and the like that read rather
    // than write.
    const QDBusArgument array = reply.arguments().first().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
      QString service;
      QDBusObjectPath path;
      array.beginStructure();
      array >> service >> path;
      array.endStructure();
      children.append({service, path.path()});
    }
    array.endArray();
    return children;
  }

  // This program's own application object on the bus.
  Node OwnApplication() {
    // The list holds unique names such as :1.7 beside well-known ones. Only the unique ones are
    // asked, so that no connection is asked twice under different names, and the reader's own
    // connection is left out because it exports no application.
    const QStringList names = bus_.interface()->registeredServiceNames().value();
    for (const QString& name : names) {
      if (!name.startsWith(QLatin1Char(':')) || name == bus_.baseService()) continue;
      const Node root{name, kRootPath};
      if (Property(root, "Name") == QCoreApplication::applicationName()) return root;
    }
    return {};
  }

  // Every named object below node, by name; a table's cells are not walked.
  void Collect(const Node& node, QMultiMap<QString, Seen>& seen, int depth = 0) {
    // Bounds the walk should the tree be very deep or lead back to itself; the root is at depth 0,
    // and objects at depth 12 are still read.
    if (depth > 12) return;
    const QString role = RoleName(node);
    const QString name = Property(node, "Name");
    // A multimap keeps objects of equal name side by side, which lets the test notice a name used
    // twice.
    if (!name.isEmpty()) seen.insert(name, {role, Property(node, "Description")});
    // Comes after the insertion, so the table itself is recorded. Going on into its 256 cells
    // would cost several bus calls for each.
    if (role == QStringLiteral("table")) return;
    for (const Node& child : Children(node)) Collect(child, seen, depth + 1);
  }

 private slots:
  void initTestCase() {
    // The bridge becomes active only some time after the start, and without it there would be no
    // objects to read.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    // The accessibility bus is separate from the session bus, which is only asked for its address.
    const QDBusReply<QString> address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    QVERIFY2(address.isValid(), qPrintable(address.error().message()));
    bus_ = QDBusConnection::connectToBus(address.value(), QStringLiteral("reader"));
    QVERIFY2(bus_.isConnected(), qPrintable(bus_.lastError().message()));
    sandbox_ = std::make_unique<SettingsSandbox>();
    window_ = OpenEditor();
    QVERIFY(window_);
  }

  void cleanupTestCase() {
    // The window goes first, while its settings sandbox still exists: the reverse of the order in
    // initTestCase.
    window_.reset();
    sandbox_.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
  }

  void controlsAreNamedByTheirWords_data() {
    // The texts are compared in full, so a change of wording in the editor needs the same change
    // in its row. The row names only label the output.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("description");
    QTest::newRow("usage text") << "What this utility does"
                                << "text"
                                << "Explains that the utility strips unwanted characters from a file and is meant "
                                   "to be run from the command line as: Quelbix Filename";
    QTest::newRow("grid help text") << "How to use the grid"
                                    << "text"
                                    << "Explains the grid below: select the hexadecimal values of the characters "
                                       "allowed in the stripped file, and toggle a value with a double-click, Space "
                                       "or Enter";
    QTest::newRow("Allowed legend") << "Allowed"
                                    << "label"
                                    << "The colour of the cells of allowed values: green";
    QTest::newRow("Not allowed legend") << "Not allowed"
                                        << "label"
                                        << "The colour of the cells of values that are not allowed: red";
    QTest::newRow("grid") << "Allowed byte values"
                          << "table"
                          << "One cell per byte value, row the high and column the low hexadecimal digit; a checked "
                             "cell is allowed. Space, Enter or a double-click toggles the current cell.";
    QTest::newRow("Save") << "Save"
                          << "push button"
                          << "Stores the set in the settings file";
    QTest::newRow("link") << "Vorantic web site"
                          << "link"
                          << "Opens https://www.vorantic.example/ in the web browser";
  }

  void controlsAreNamedByTheirWords() {
    QFETCH(QString, name);
    QFETCH(QString, role);
    QFETCH(QString, description);
    // The tree is walked afresh for every row, so no row depends on what an earlier one found.
    const Node application = OwnApplication();
    QVERIFY2(!application.service.isEmpty(), "this program's application is not on the AT-SPI bus");
    QMultiMap<QString, Seen> seen;
    Collect(application, seen);
    // Tested before the count so that a missing name fails with a list of the names that were
    // found.
    QVERIFY2(seen.contains(name),
             qPrintable(QStringLiteral("named on the bus: ") + seen.keys().join(QStringLiteral(" | "))));
    // With exactly one entry the lookups below are unambiguous; for several, value would return
    // just the one inserted last.
    QCOMPARE(seen.count(name), 1);
    QCOMPARE(seen.value(name).role, role);
    QCOMPARE(seen.value(name).description, description);
    // No control is named with padding.
    for (const QString& any : seen.keys()) QCOMPARE(any, any.trimmed());
  }
};

QTEST_MAIN(tst_AccessibleNamesAtspi)
#include "tst_accessiblenames_atspi.moc"
