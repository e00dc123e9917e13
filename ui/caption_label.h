// A label that shows its caption the way classic toolkit labels do: the text
// ends at the first NUL, "&" marks the next character as a mnemonic ("&&" is
// one ampersand), CR, LF and CR LF break the line, and tabs go to the next tab
// stop. It sizes itself to its text.
#pragma once

#include <QString>
#include <QWidget>

namespace quelbix {

class TCaptionLabel : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString caption READ Caption WRITE SetCaption)

 public:
  explicit TCaptionLabel(QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  // Replaces the text only when it differs.
  void SetCaption(const QString& caption);

  QSize sizeHint() const override;

  // The caption as drawn, before mnemonic and tab processing.
  static QString ShownText(const QString& caption);
  static constexpr int kDrawFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

}  // namespace quelbix
