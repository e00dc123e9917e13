// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
// The editor's allowed set: the table being edited and the table as last
// loaded or written, against which unsaved changes are judged.
#pragma once

#include <QObject>

#include "settings/char_table.h"

namespace quelbix {

class AllowedSetModel : public QObject {
  Q_OBJECT

 public:
  explicit AllowedSetModel(QObject* parent = nullptr);

  const CharTable& table() const { return table_; }
  const CharTable& savedTable() const { return saved_; }
  // Any non-zero entry means allowed.
  bool isAllowed(int value) const { return table_[static_cast<std::size_t>(value)] != 0; }
  // True when the two tables differ in any entry, also 1 against 2.
  bool isModified() const { return table_ != saved_; }

  // The table as read from the settings file: it becomes both tables.
  void load(const CharTable& loaded);
  // An entry of 1 becomes 0, anything else 1 (so a stored 2 becomes 1).
  void toggle(int value);
  // The default set; the saved table stays.
  void resetToDefaults();
  // Back to the saved table.
  void revert();
  // The table has been written: it becomes the saved table.
  void markSaved();

  // While a save is under way the table must stay what is being saved:
  // toggle, resetToDefaults and revert then change nothing.
  void setLocked(bool locked) { locked_ = locked; }
  bool isLocked() const { return locked_; }

 signals:
  // The table changed; whoever shows it draws it again.
  void changed();
  // isModified() now answers modified, after it answered the opposite.
  void modifiedChanged(bool modified);

 private:
  void tableChanged();
  void reportModification();

  CharTable table_ = DefaultSet();
  CharTable saved_ = DefaultSet();
  bool locked_ = false;
  bool was_modified_ = false;
};

}  // namespace quelbix
