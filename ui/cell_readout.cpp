#include "ui/cell_readout.h"

namespace quelbix {

QString CellReadout(int row, int column) {
  const int value = row * 16 + column;
  QString text = QString::asprintf("0x%X%X  %3.3d  ", row, column, value);
  const QChar character(static_cast<char16_t>(value));
  text += QLatin1Char('\'');
  text += character;
  if (character == QLatin1Char('\'')) text += character;
  text += QLatin1Char('\'');
  return text;
}

}  // namespace quelbix
