// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/cell_readout.h"

#include <array>

namespace quelbix {

namespace {

// The C0 and C1 control characters by their usual abbreviations.
constexpr std::array<const char*, 32> kC0Names = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",  "VT",  "FF", "CR", "SO", "SI",
    "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};
// Indexed by the value less 0x80, so 0x85 finds "NEL" at position 5.
constexpr std::array<const char*, 32> kC1Names = {
    "PAD", "HOP", "BPH", "NBH", "IND", "NEL", "SSA", "ESA", "HTS", "HTJ", "VTS", "PLD", "PLU", "RI",  "SS2", "SS3",
    "DCS", "PU1", "PU2", "STS", "CCH", "MW",  "SPA", "EPA", "SOS", "SGC", "SCI", "CSI", "ST",  "OSC", "PM",  "APC"};

// Takes 0 to 255. Characters that would be silent or invisible get a name; the rest stand for
// themselves, as the values equal the first 256 Unicode code points.
QString CharacterName(int value) {
  if (value < 0x20) return QLatin1String(kC0Names[static_cast<std::size_t>(value)]);
  if (value >= 0x80 && value < 0xA0) return QLatin1String(kC1Names[static_cast<std::size_t>(value - 0x80)]);
  switch (value) {
    case 0x20: return QStringLiteral("space");
    case 0x7F: return QStringLiteral("DEL");
    case 0xA0: return QStringLiteral("no-break space");
    case 0xAD: return QStringLiteral("soft hyphen");
    default: return QString(QChar(static_cast<char16_t>(value)));
  }
}

}  // namespace

QString CellReadout(int row, int column) {
  const int value = row * 16 + column;
  // The precision pads the decimal with zeros to three digits, so row 4, column 1 gives "0x41
  // 065". Row and column must be single hexadecimal digits.
  QString text = QString::asprintf("0x%X%X  %3.3d  ", row, column, value);
  const QChar character(static_cast<char16_t>(value));
  text += QLatin1Char('\'');
  text += character;
  // For 0x27 the readout therefore ends in four quotes: the opening one, the character twice and
  // the closing one.
  if (character == QLatin1Char('\'')) text += character;
  text += QLatin1Char('\'');
  return text;
}

QString CellAccessibleName(int value, bool allowed) {
  QString name;
  // 65 splits into 4 and 1, giving "41". The value must be within 0 to 255 to stay inside the
  // digit table.
  name += QLatin1Char(kHexDigits[value / 16]);
  name += QLatin1Char(kHexDigits[value % 16]);
  return name + QStringLiteral(", ") + CharacterName(value) +
         (allowed ? QStringLiteral(", allowed") : QStringLiteral(", not allowed"));
}

}  // namespace quelbix
