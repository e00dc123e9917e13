// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/allowed_set_model.h"

namespace quelbix {

AllowedSetModel::AllowedSetModel(QObject* parent) : QObject(parent) {}

void AllowedSetModel::load(const CharTable& loaded) {
  table_ = loaded;
  saved_ = loaded;
  emit changed();
}

void AllowedSetModel::toggle(int value) {
  if (locked_) return;
  std::uint8_t& entry = table_[static_cast<std::size_t>(value)];
  entry = entry == 1 ? 0 : 1;
  emit changed();
}

void AllowedSetModel::resetToDefaults() {
  if (locked_) return;
  table_ = DefaultSet();
  emit changed();
}

void AllowedSetModel::revert() {
  if (locked_) return;
  table_ = saved_;
  emit changed();
}

void AllowedSetModel::markSaved() { saved_ = table_; }

}  // namespace quelbix
