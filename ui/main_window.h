// The editor window.
#pragma once

#include <QWidget>

namespace quelbix {

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
};

}  // namespace quelbix
