// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// Shared by the editor's widget tests: a private settings folder and lock
// folder, and an answerer for the modal message boxes the window shows.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "settings/char_table.h"
#include "settings/settings_file.h"

namespace quelbix::test {

// Points the settings folder (QUELBIX_SETTINGS_DIR) and XDG_RUNTIME_DIR at
// a fresh folder.
class SettingsSandbox {
 public:
  SettingsSandbox() {
    qputenv("QUELBIX_SETTINGS_DIR", (dir_.path() + "/config").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (dir_.path() + "/runtime").toLocal8Bit());
    QDir(dir_.path()).mkpath("config");
    QDir(dir_.path()).mkpath("runtime");
  }

  QString FileName() const { return QString::fromStdString(SettingsFileName()); }

  void Write(const QByteArray& bytes) const {
    QDir().mkpath(QString::fromStdString(SettingsFolderName()));
    QFile file(FileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
  }

  std::optional<QByteArray> Read() const {
    QFile file(FileName());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
  }

  // A plain file where the settings folder should be: saves cannot create the file.
  void BlockFolder() const {
    QDir().mkpath(dir_.path() + "/config/Vorantic");
    QFile blocker(dir_.path() + "/config/Vorantic/Quelbix");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
  }

  void Clear() const { QDir(dir_.path() + "/config/Vorantic").removeRecursively(); }

 private:
  QTemporaryDir dir_;
};

inline QByteArray Bytes(const CharTable& table) {
  return QByteArray(reinterpret_cast<const char*>(table.data()), static_cast<qsizetype>(table.size()));
}

// A table that differs from the default set: DEL and 0xE9 allowed, 'A' not.
inline CharTable CustomSet() {
  CharTable table = DefaultSet();
  table[127] = 1;
  table[0xE9] = 1;
  table['A'] = 0;
  return table;
}

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  // The text can be selected with the mouse, to copy it.
  bool selectable = false;
};

// Watches for the active modal message box and answers it with the next
// queued answer. A box that shows up with no answer queued is recorded and
// dismissed with Escape, so a test never hangs on it.
class BoxAnswerer : public QObject {
 public:
  enum class Way { kButton, kEscape, kCloseBox };
  struct Answer {
    Way way = Way::kButton;
    QMessageBox::StandardButton button = QMessageBox::NoButton;
  };

  BoxAnswerer() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
  }

  void Queue(QMessageBox::StandardButton button) { queued_.append({Way::kButton, button}); }
  void Queue(Way way) { queued_.append({way, QMessageBox::NoButton}); }

  const QList<SeenBox>& Seen() const { return seen_; }
  int Unexpected() const { return unexpected_; }
  int Pending() const { return static_cast<int>(queued_.size()); }
  void Reset() {
    seen_.clear();
    queued_.clear();
    unexpected_ = 0;
  }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) return;
    box->setProperty("answered", true);
    SeenBox seen{box->windowTitle(),
                 box->text(),
                 box->icon(),
                 box->standardButtons(),
                 box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton,
                 box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)};
    seen_.append(seen);
    Answer answer{Way::kEscape, QMessageBox::NoButton};
    if (queued_.isEmpty())
      ++unexpected_;
    else
      answer = queued_.takeFirst();
    switch (answer.way) {
      case Way::kButton:
        if (QAbstractButton* button = box->button(answer.button)) {
          button->click();
          return;
        }
        ++unexpected_;
        [[fallthrough]];
      case Way::kEscape: QTest::keyClick(box, Qt::Key_Escape); return;
      case Way::kCloseBox: box->close(); return;
    }
  }

  QTimer timer_;
  QList<Answer> queued_;
  QList<SeenBox> seen_;
  int unexpected_ = 0;
};

}  // namespace quelbix::test
