// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The label under the grid that shows the readout of a cell. It shows its
// text the way classic toolkit labels do, which matters for the control
// characters and the ampersand the readout can hold: the text ends at the
// first NUL, "&" marks the next character as a mnemonic ("&&" is one
// ampersand), CR, LF and CR LF break the line, and tabs go to the next tab
// stop. It sizes itself to its text, in its font.
#pragma once

#include <QString>
#include <QWidget>

namespace quelbix {

class ReadoutLabel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString text READ text WRITE setText)

 public:
  explicit ReadoutLabel(QWidget* parent = nullptr);

  QString text() const { return text_; }
  // Replaces the text only when it differs.
  void setText(const QString& text);

  QSize sizeHint() const override;

  // The text as drawn, before mnemonic and tab processing.
  static QString shownText(const QString& text);
  static constexpr int kDrawFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString text_;
};

}  // namespace quelbix
