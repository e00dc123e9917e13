// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor's model: the table being edited against the saved table.
#include <QSignalSpy>
#include <QTest>

#include "ui/allowed_set_model.h"

using quelbix::AllowedSetModel;
using quelbix::CharTable;
using quelbix::DefaultSet;
using quelbix::IsDefaultSet;

namespace {

// value is the index into the table and must be from 0 to 255; entry is cut to a byte, so 255 is
// the largest that is kept.
CharTable DefaultSetWith(int value, int entry) {
  CharTable table = DefaultSet();
  table[value] = static_cast<std::uint8_t>(entry);
  return table;
}

}  // namespace

// Every test builds its own model, so none depends on another. Most bring the edited and the saved
// table into a known state with load, attach a spy to changed only then, and check both tables and
// the number of signals after the step under test.
class tst_AllowedSetModel : public QObject {
  Q_OBJECT

 private slots:
  void startsAsTheUnmodifiedDefaultSet() {
    const AllowedSetModel model;
    QCOMPARE(model.table(), DefaultSet());
    QCOMPARE(model.savedTable(), DefaultSet());
    QVERIFY(!model.isModified());
    QVERIFY(model.isAllowed('A'));
    QVERIFY(!model.isAllowed(0));
  }

  void loadSetsBothTables() {
    AllowedSetModel model;
    // Attached before load, unlike in the other tests, because the signal of load is what is
    // counted: one, though two tables are set.
    QSignalSpy changes(&model, &AllowedSetModel::changed);
    const CharTable loaded = DefaultSetWith(65, 2);
    model.load(loaded);
    QCOMPARE(model.table(), loaded);
    QCOMPARE(model.savedTable(), loaded);
    QVERIFY(!model.isModified());
    QVERIFY(model.isAllowed(65));
    QCOMPARE(changes.count(), 1);
  }

  // Exact comparison: 1 and 2 differ although both mean allowed.
  void modifiedWhenAnyEntryDiffers_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("modified");
    // The rows marked as default write the value the default set already has, so no difference may
    // be seen.
    QTest::newRow("65 = 1, as default") << 65 << 1 << false;
    QTest::newRow("65 = 2") << 65 << 2 << true;
    QTest::newRow("65 = 0") << 65 << 0 << true;
    QTest::newRow("0 = 1") << 0 << 1 << true;
    QTest::newRow("9 = 0") << 9 << 0 << true;
    QTest::newRow("11 = 1") << 11 << 1 << true;
    QTest::newRow("126 = 255") << 126 << 255 << true;
    QTest::newRow("127 = 1") << 127 << 1 << true;
    QTest::newRow("255 = 0, as default") << 255 << 0 << false;
  }

  void modifiedWhenAnyEntryDiffers() {
    QFETCH(int, value);
    QFETCH(int, entry);
    QFETCH(bool, modified);
    AllowedSetModel model;
    model.load(DefaultSetWith(value, entry));
    // load alone leaves both tables equal. The reset takes only the edited one back to the
    // default, so the two now differ in the one entry, or not at all if that was the default's
    // value.
    model.resetToDefaults();
    QCOMPARE(model.isModified(), modified);
  }

  void toggle_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    // An entry of exactly 1 becomes 0 and anything else becomes 1. A stored 2 or 255, though it
    // means allowed, therefore needs two toggles to become not allowed.
    QTest::newRow("allowed") << 1 << 0 << 1;
    QTest::newRow("not allowed") << 0 << 1 << 0;
    QTest::newRow("stored 2 becomes 1, then 0") << 2 << 1 << 0;
    QTest::newRow("stored 255 becomes 1, then 0") << 255 << 1 << 0;
  }

  void toggle() {
    QFETCH(int, entry);
    QFETCH(int, first);
    QFETCH(int, second);
    AllowedSetModel model;
    model.load(DefaultSetWith(200, entry));
    QSignalSpy changes(&model, &AllowedSetModel::changed);
    model.toggle(200);
    QCOMPARE(int(model.table()[200]), first);
    QVERIFY(model.isModified());
    model.toggle(200);
    QCOMPARE(int(model.table()[200]), second);
    // Two toggles bring back 0 and 1 but not 2: that one ends at 0, so the model stays modified
    // against its saved table.
    QCOMPARE(model.isModified(), second != entry);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(int(model.savedTable()[200]), entry);
  }

  void resetToDefaultsKeepsTheSavedTable() {
    AllowedSetModel model;
    // The default set has 0 here, so the saved table differs from the default and the reset leaves
    // something to see.
    model.load(DefaultSetWith(1, 1));
    QSignalSpy changes(&model, &AllowedSetModel::changed);
    model.resetToDefaults();
    QCOMPARE(model.table(), DefaultSet());
    QCOMPARE(int(model.savedTable()[1]), 1);
    QVERIFY(model.isModified());
    QCOMPARE(changes.count(), 1);
  }

  void revertBringsBackTheSavedTable() {
    AllowedSetModel model;
    // A 2 in place of the default's 0 tells the reverted table from the default one, which the
    // reset has just put there.
    model.load(DefaultSetWith(0, 2));
    model.resetToDefaults();
    QVERIFY(model.isModified());
    QSignalSpy changes(&model, &AllowedSetModel::changed);
    model.revert();
    QCOMPARE(int(model.table()[0]), 2);
    QVERIFY(!model.isModified());
    QVERIFY(!IsDefaultSet(model.table()));
    QCOMPARE(changes.count(), 1);
  }

  void markSavedMakesTheTableTheSavedOne() {
    AllowedSetModel model;
    model.toggle(0xE9);
    QSignalSpy changes(&model, &AllowedSetModel::changed);
    model.markSaved();
    QVERIFY(!model.isModified());
    QCOMPARE(model.savedTable(), model.table());
    QCOMPARE(int(model.savedTable()[0xE9]), 1);
    // markSaved changes only what the table is compared with, not the table itself, so no signal
    // is due.
    QCOMPARE(changes.count(), 0);
  }

  // While a save is under way nothing but markSaved changes the tables.
  void aLockedModelKeepsItsTable() {
    AllowedSetModel model;
    const CharTable loaded = DefaultSetWith(0, 1);
    model.load(loaded);
    // Makes the edited table differ from both the saved and the default one. Without this edit a
    // revert that got past the lock would change nothing and go unnoticed.
    model.toggle(65);
    const CharTable edited = model.table();
    QSignalSpy changes(&model, &AllowedSetModel::changed);
    model.setLocked(true);
    QVERIFY(model.isLocked());
    model.toggle(66);
    model.resetToDefaults();
    model.revert();
    QCOMPARE(model.table(), edited);
    QCOMPARE(model.savedTable(), loaded);
    QCOMPARE(changes.count(), 0);
    // Works while locked, since finishing the save is what the lock waits for.
    model.markSaved();
    QCOMPARE(model.savedTable(), edited);
    model.setLocked(false);
    model.toggle(66);
    QVERIFY(!model.isAllowed(66));
    // Only the toggle after unlocking is counted: neither the refused changes nor markSaved and
    // setLocked have sent a signal.
    QCOMPARE(changes.count(), 1);
  }
};

// The model needs no widgets, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(tst_AllowedSetModel)
#include "tst_allowedsetmodel.moc"
