#include "filter/char_table.h"

namespace quelbix {

CharTable AllowedChars{};
CharTable SavedChars{};

CharTable DefaultSet() {
  CharTable set{};
  set.fill(1);
  for (int c = 0; c <= 31; ++c) set[c] = 0;
  for (int c = 127; c <= 255; ++c) set[c] = 0;
  set[9] = set[10] = set[13] = 1;
  return set;
}

void SetDefaults() { AllowedChars = DefaultSet(); }

// An entry counts as default only when it holds exactly 0 or 1 as the default
// set does, so a stored 2 never matches.
bool IsDefaultSet() { return AllowedChars == DefaultSet(); }

bool IsModified() { return AllowedChars != SavedChars; }

void TakeSnapshot() { SavedChars = AllowedChars; }

void RevertChars(const RedrawRequest& redraw) {
  AllowedChars = SavedChars;
  if (redraw) redraw();
}

}  // namespace quelbix
