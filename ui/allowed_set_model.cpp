// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/allowed_set_model.h"

namespace quelbix {

// Keeps an edited table next to its saved copy. Each change to the edited table emits changed()
// first, then modifiedChanged() only if the comparison of the two comes out differently than at
// the last report.
AllowedSetModel::AllowedSetModel(QObject* parent) : QObject(parent) {}

void AllowedSetModel::load(const CharTable& loaded) {
  table_ = loaded;
  saved_ = loaded;
  tableChanged();
}

void AllowedSetModel::toggle(int value) {
  if (locked_) return;
  std::uint8_t& entry = table_[static_cast<std::size_t>(value)];
  entry = entry == 1 ? 0 : 1;
  tableChanged();
}

void AllowedSetModel::resetToDefaults() {
  if (locked_) return;
  table_ = DefaultSet();
  tableChanged();
}

void AllowedSetModel::revert() {
  if (locked_) return;
  table_ = saved_;
  tableChanged();
}

void AllowedSetModel::markSaved() {
  saved_ = table_;
  reportModification();
}

void AllowedSetModel::tableChanged() {
  emit changed();
  reportModification();
}

void AllowedSetModel::reportModification() {
  // Changing one entry after a save reports true, changing a second reports nothing, and false
  // follows only once both are undone.
  if (isModified() == was_modified_) return;
  was_modified_ = isModified();
  emit modifiedChanged(was_modified_);
}

}  // namespace quelbix
