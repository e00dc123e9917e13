#include "ui/main_window.h"

namespace quelbix {

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Quelbiron"));
  resize(491, 730);
}

}  // namespace quelbix
